#pragma once
// What the main program asks of the framework's windows of its own process, through the
// messages the framework publishes (no export involved).
#include <windows.h>

#include <string>

namespace velmont::framework {

// Shows the browser window (the framework shows it centred, as remembered).
void ShowForm(HWND window);
// Runs the script in the page of the frame window; false without sending when the web ID is 0
// or negative, else true when the frame answered that it handled it.
bool ExecuteJavaScript(HWND webId, const std::string& script);

}  // namespace velmont::framework

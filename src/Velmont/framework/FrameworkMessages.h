#pragma once
// Window messages through which the main program talks to the framework's windows of its own
// process (no export involved).
#include <windows.h>

#include <string>

namespace velmont::framework {

// To a browser window: show it (WParam 1, LParam 1).
constexpr UINT WM_WEB_SHOW = 2039;
// To a frame (web ID) window: run the ANSI script at WParam (LParam 1); answers 100.
constexpr UINT WM_WEB_EXECUTE_SCRIPT = 2025;
// To a frame window: WParam the caller number, LParam the ANSI result text; answers 100.
constexpr UINT WM_WEB_CALL_RESULT = 2029;
// The answer of a frame that handled a message.
constexpr LRESULT kFrameHandled = 100;

// Shows the browser window (the framework shows it centred, as remembered).
void ShowForm(HWND window);
// Runs the script in the page of the frame window; false without sending when the web ID is 0
// or negative, else true when the frame answered 100.
bool ExecuteJavaScript(HWND webId, const std::string& script);

}  // namespace velmont::framework

#pragma once
// Corvane's binding of the Internet Explorer stand-in module: the file IeStandin.dll in the
// program's folder (the folder of the process's program file). It is looked for once per process
// and, when it is there and answers this build's interface version, loaded and kept for the rest
// of the process (controls let go at the module's end may still run in it). Main thread.
#include <memory>
#include <string>

#include "ie/IeStandinAbi.h"

namespace ie {

// Where the module is looked for.
std::wstring IeStandinPath();
// Whether this process uses the stand-in in place of the WebBrowser control (a module that is
// there but cannot be used is logged once, and the control is used).
bool UsesIeStandin();
// A control of the stand-in module (UsesIeStandin() must be true); its events reach `events`
// behind the boundary guard. nullptr when the module cannot make one (logged).
std::unique_ptr<IIeBrowser> CreateStandinBrowser(HWND parent, IIeBrowserEvents* events);
// The test side of a stand-in control (nullptr for the WebBrowser control).
IIeStandinControl* IeStandinControlOf(IIeBrowser* browser);

}  // namespace ie

#pragma once
// CreateWebCorForm: a secondary browser window built from window options (the host's
// CreateWebCoreForm and the modal window), as the framework's window opener makes it. Main
// thread only.
#include <windows.h>

#include <string>

#include "corvane/ContextIntf.h"
#include "corvane/HostHandler.h"

namespace windows {

class TMainForm;

// Builds the record from the window options (none: the built-in defaults) and opens the window.
TMainForm* CreateWebCorForm(HWND caller, void* userContext, bool bUseIE, const std::string& ansiUrl,
                            corvane::TProcWebBrowserEventEx handler, IControlParamsInf* options);

}  // namespace windows

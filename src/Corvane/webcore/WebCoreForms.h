#pragma once
// Making web-core forms (the export GetWebCoreFormEx, a page's Show and pop-ups) and calling the
// page functions their pages registered (the export CallRegisterFunSim).
#include <windows.h>

#include <string>

#include "corvane/ContextIntf.h"
#include "corvane/HostHandler.h"

namespace webcore {

class TFrmBaseWebCore;

// Main thread: a new, hidden web-core form on the Internet Explorer core or on the engine.
TFrmBaseWebCore* NewWebCoreForm(bool useIE);

// Main thread: GetWebCoreFormEx: a bare form with the host's handler and user context; no page
// is loaded. Its window handle.
HWND GetWebCoreFormEx(bool useIE, void* userContext, corvane::TProcWebBrowserEventEx handler);

// Any thread: calls the page function registered under the name in a web-core form's page
// with the arguments of `args`. False (and a log line) when no page registered it.
bool CallRegisterFunSim(const std::string& ansiName, IJsCallerInf* args);

}  // namespace webcore

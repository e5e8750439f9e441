#pragma once
// The window opener: the one way the framework's windows make windows. The window classes ask
// the installed opener for a new window instead of constructing one another, so the base window
// class (TMainForm) never reaches the class that derives from it; the library's wiring point
// installs the real opener (BrowserWindowOpener()) before it makes its first window, and a test
// installs it or its own. Main thread only.
#include <windows.h>

#include <string>

#include "corvane/ContextIntf.h"
#include "corvane/HostHandler.h"
#include "windows/OpenNewFormSet.h"

namespace windows {

class TMainForm;

class IWindowOpener {
 public:
  virtual ~IWindowOpener() = default;
  // The hidden framework main window (a plain TMainForm), as the application's main form when
  // asked.
  virtual TMainForm* OpenFrameworkMainWindow(bool asAppMainForm) = 0;
  // A browser window made from the record and initialised from it, as the application's main
  // form when asked.
  virtual TMainForm* OpenBrowserWindow(corvane::TProcWebBrowserEventEx handler,
                                       const TOpenNewFormSet& record, bool asAppMainForm) = 0;
  // A secondary browser window built from window options (none: the built-in defaults), as the
  // host's CreateWebCoreForm asks for it; nullptr when none could be made.
  virtual TMainForm* OpenWebCoreForm(HWND caller, void* userContext, bool bUseIE,
                                     const std::string& ansiUrl,
                                     corvane::TProcWebBrowserEventEx handler,
                                     IControlParamsInf* options) = 0;
  // The same window for a modal show: it stays in memory when it closes, so that its modal
  // result can be read before it is freed.
  virtual TMainForm* OpenModalWebCoreForm(void* userContext, bool bUseIE,
                                          const std::string& ansiUrl,
                                          corvane::TProcWebBrowserEventEx handler,
                                          IControlParamsInf* options) = 0;
};

// The installed opener; throws std::logic_error when none is installed.
IWindowOpener& WindowOpener();
void SetWindowOpener(IWindowOpener* opener);

}  // namespace windows

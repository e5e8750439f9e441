#pragma once
// The window opener: the one place that makes the framework's windows. The window classes ask it
// for a new window instead of constructing one another, so the base window class (TMainForm) does
// not depend on the class that derives from it and no window header needs another's. The windows
// belong to the application object. Main thread only.
#include "corvane/HostHandler.h"
#include "windows/OpenNewFormSet.h"

namespace windows {

class TMainForm;
class TfrmSubBrowser;

// A browser window (TfrmSubBrowser) made from the record and initialised from it, as the
// application's main form when asked.
TfrmSubBrowser* CreateSubBrowser(corvane::TProcWebBrowserEventEx handler,
                                 const TOpenNewFormSet& record, bool asAppMainForm = false);

// The hidden framework main window (a plain TMainForm), as the application's main form when
// asked.
TMainForm* OpenFrameworkMainWindow(bool asAppMainForm);
// CreateSubBrowser for code that knows browser windows only as TMainForm.
TMainForm* OpenBrowserWindow(corvane::TProcWebBrowserEventEx handler,
                             const TOpenNewFormSet& record);

}  // namespace windows

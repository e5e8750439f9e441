#pragma once
// The framework's own window opener: the hidden framework main window is a plain TMainForm,
// every browser window a TfrmSubBrowser. Main thread only.
#include "windows/WindowOpener.h"

namespace windows {

class TfrmSubBrowser;

// The opener the library's wiring point installs.
IWindowOpener& BrowserWindowOpener();

// A browser window (TfrmSubBrowser) made from the record and initialised from it, as the
// application's main form when asked.
TfrmSubBrowser* CreateSubBrowser(corvane::TProcWebBrowserEventEx handler,
                                 const TOpenNewFormSet& record, bool asAppMainForm = false);

}  // namespace windows

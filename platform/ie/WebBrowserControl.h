#pragma once
// The Internet Explorer core on the system's WebBrowser control (CLSID_WebBrowser) hosted in an
// OLE container of our own (ControlSite), its DWebBrowserEvents2 connection point raising
// IIeBrowserEvents (BrowserEventSink). Thread: the one that made it, with OLE initialised.
#include <memory>

#include "ie/IeBrowser.h"

namespace ie {

// The control in-place active in `parent`; nullptr when it cannot be made (a system without
// it): the step that failed and its error code are written to the day log.
std::unique_ptr<IIeBrowser> CreateWebBrowserControl(HWND parent, IIeBrowserEvents* events);

}  // namespace ie

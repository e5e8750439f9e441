#pragma once
// Objects of the engine that the framework reaches through others. The engine may answer null
// for any of them (a browser closing, or an engine of another build): the call that needed one
// then does nothing instead of using a null object.
#include "engine/CefBrowser.h"

namespace engine {

// The browser's main frame; null without a browser, or when the engine answers none (logged
// once). Any thread the browser may be used on.
CefRefPtr<CefFrame> MainFrame(const CefRefPtr<CefBrowser>& browser);
// The browser's host; null as above.
CefRefPtr<CefBrowserHost> HostOf(const CefRefPtr<CefBrowser>& browser);

}  // namespace engine

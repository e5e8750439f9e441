/*
 * Passes the engine's answer through wrap::Required with a label naming the object; a null browser
 * skips both calls and gives null.
 */
#include "engine/EngineObjects.h"

#include "engine/wrap/WrapCore.h"

namespace engine {

CefRefPtr<CefFrame> MainFrame(const CefRefPtr<CefBrowser>& browser) {
  return browser ? wrap::Required(browser->GetMainFrame(), "main frame of a browser") : nullptr;
}

CefRefPtr<CefBrowserHost> HostOf(const CefRefPtr<CefBrowser>& browser) {
  return browser ? wrap::Required(browser->GetHost(), "host of a browser") : nullptr;
}

}  // namespace engine

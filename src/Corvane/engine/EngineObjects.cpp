#include "engine/EngineObjects.h"

#include "engine/wrap/WrapCore.h"

namespace engine {

CefRefPtr<CefFrame> MainFrame(const CefRefPtr<CefBrowser>& browser) {
  if (!browser) return nullptr;
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  if (!frame) wrap::ReportMissing("main frame of a browser");
  return frame;
}

CefRefPtr<CefBrowserHost> HostOf(const CefRefPtr<CefBrowser>& browser) {
  if (!browser) return nullptr;
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  if (!host) wrap::ReportMissing("host of a browser");
  return host;
}

}  // namespace engine

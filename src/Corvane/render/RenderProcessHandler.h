#pragma once
// TCustomRenderProcessHandler: the framework's part of every render process. It registers the
// page extensions, gives each script context its page objects, drops a context's stored page
// functions when the context goes and calls page functions back ("CallJsFunObj"). Every method
// arrives on the render thread.
#include <map>

#include "bridge/ExtensionCode.h"
#include "engine/CefApp.h"

namespace render {

class TCustomRenderProcessHandler final : public CefRenderProcessHandler {
 public:
  void OnWebKitInitialized() override;
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

 private:
  IMPLEMENT_REFCOUNTING(TCustomRenderProcessHandler)
};

// The extensions a render process whose program lies in `programFolder` registers: `nimbrel`
// and `kqapp` when their module and "public\ajax.js" lie there.
std::vector<bridge::ExtensionSpec> ExtensionsFor(const std::wstring& programFolder);

}  // namespace render

#pragma once
// A test page client of the stand-in engine that routes the engine's canonical "https://native//"
// requests to the framework's `native` scheme, as the browser frame does. Header only: the tests
// that use it link the scheme (corvane_native) and the engine's test driver.
#include "native/NativePath.h"
#include "native/WebNativeScheme.h"
#include "platform/engine/PageDriver.h"

namespace testing_support {

class NativeClient : public engine_test::TestClient {
 public:
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                   CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override {
    if (!native::IsNativeHttpForm(request->GetURL().ToWString())) return nullptr;
    return native::CreateNativeSchemeHandler(browser, frame, request);
  }
};

}  // namespace testing_support

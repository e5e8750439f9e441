#pragma once
// The `native` scheme in the stand-in engine for tests, served by the test host: a URL
// "native://public//<module>.dll/<sub-path>" loads the module from beside the tests and calls its
// entry points on the engine's I/O thread; hand-offs go to the test's main thread and page calls
// run in the requesting frame. Before the framework's own scheme, and beside it as a baseline.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CefApp.h"
#include "CefResourceHandler.h"
#include "TestHost.h"

namespace nimbrel_test {

class NativeTestScheme : public CefSchemeHandlerFactory {
 public:
  explicit NativeTestScheme(MainThreadHop* hop) : hop_(hop) {}

  // When set, calls of the sub-path "methods" are only recorded (method and header names) and
  // answered 200 without a value; the plug-in is not called. "nrequire" is still served.
  bool recordOnly = false;
  std::vector<std::pair<std::wstring, std::set<std::wstring>>> Recorded();
  // The context of the last request (its dialogs and page calls).
  ComRef<TestContext> LastContext();

  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       const CefString& scheme,
                                       CefRefPtr<CefRequest> request) override;

  // Serves one request (I/O thread).
  Answer Handle(CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request);

 private:
  PluginExports ModuleExports(const std::wstring& module);

  MainThreadHop* hop_;
  std::mutex mutex_;
  std::map<std::wstring, PluginExports> modules_;
  std::vector<std::pair<std::wstring, std::set<std::wstring>>> recorded_;
  ComRef<TestContext> last_;
  IMPLEMENT_REFCOUNTING(NativeTestScheme)
};

}  // namespace nimbrel_test

#pragma once
// The `native` scheme in the stand-in engine for tests, served by the test host: a URL
// "native://public//<module>.dll/<sub-path>" loads the module from beside the tests and calls its
// entry points on the engine's I/O thread; hand-offs go to the test's main thread and page calls
// run in the requesting frame.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestHost.h"
#include "TestScheme.h"

namespace nimbrel_test {

class NativeTestScheme {
 public:
  explicit NativeTestScheme(MainThreadHop* hop) : hop_(hop) {}

  // The engine's factory for the scheme (the object must outlive the engine's use of it).
  CefRefPtr<CefSchemeHandlerFactory> Factory();

  // When set, calls of the sub-path "methods" are only recorded (method and header names) and
  // answered 200 without a value; the plug-in is not called. "nrequire" is still served.
  bool recordOnly = false;
  std::vector<std::pair<std::wstring, std::set<std::wstring>>> Recorded();
  // The context of the last request (its dialogs and page calls).
  ComRef<TestContext> LastContext();

 private:
  engine_test::Answer Handle(CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request);  // I/O
  PluginExports ModuleExports(const std::wstring& module);

  MainThreadHop* hop_;
  std::mutex mutex_;
  std::map<std::wstring, PluginExports> modules_;
  std::vector<std::pair<std::wstring, std::set<std::wstring>>> recorded_;
  ComRef<TestContext> last_;
};

}  // namespace nimbrel_test

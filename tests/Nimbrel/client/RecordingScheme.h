#pragma once
// A `native` scheme for the contract test in the stand-in engine: it records the method and the
// header names of every page-method call and answers it without a value, so that no method
// acts; the client script itself ("nrequire") comes from the plug-in library beside the tests,
// through the test host.
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/TestScheme.h"
#include "pluginhost/TestHost.h"

namespace pluginhost {

class RecordingScheme {
 public:
  explicit RecordingScheme(MainThreadHop* hop) : hop_(hop) {}

  // The engine's factory for the scheme (this object must outlive the engine's use of it).
  CefRefPtr<CefSchemeHandlerFactory> Factory();
  std::vector<std::pair<std::wstring, std::set<std::wstring>>> Recorded();

 private:
  engine_test::Answer Handle(CefRefPtr<CefRequest> request);  // I/O thread

  MainThreadHop* hop_;
  std::mutex mutex_;
  PluginExports plugin_;
  std::vector<std::pair<std::wstring, std::set<std::wstring>>> recorded_;
};

}  // namespace pluginhost

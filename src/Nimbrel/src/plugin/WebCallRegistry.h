#pragma once
// The registry of native classes: a request's sub-path selects a registered name (without regard
// to case), whose class's rows select the handler by the request method. Filled once by the
// module's wiring before the first request; read on the I/O thread without a lock.
#include <memory>
#include <string>

#include "WebCall.h"

namespace nimbrel::plugin {

struct TWebCallInfo {
  const WebClass* webClass;
  bool async;         // false: handlers run on the host's main thread
  bool keepInstance;  // true: one instance serves every request of the name
  bool ownsInstance;  // the registry frees a kept instance (always true)
  std::unique_ptr<WebObject> instance;
};

// Appends (name, info); the class must outlive the registry.
TWebCallInfo& RegisterWebCall(const std::wstring& name, const WebClass& webClass, bool keepInstance,
                              bool async);
// The entry of a name and its index; nullptr when none.
TWebCallInfo* FindWebCall(const std::wstring& name, int& index);
// Frees the kept instances (last entry first) and the entries (module unload).
void ReleaseWebCallRegistry();

}  // namespace nimbrel::plugin

#pragma once
// The page objects an outside module may call back, named to the module by a token instead of
// their address. An object withdraws its registrations with the module when it goes; when the
// module faults in that withdrawal it keeps the registration, and an event it raises later must
// not reach freed memory: the token of an object that went finds nothing. Any thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "Win/BoundaryGuard.h"

namespace nimbrel::workers {

template <typename T>
class CallbackTargets {
 public:
  // The token to give the module for `target` (main thread, before registering with it).
  void* Add(T* target) {
    std::lock_guard lock(lock_);
    const std::uintptr_t token = ++last_;
    targets_[token] = target;
    return reinterpret_cast<void*>(token);
  }
  // From the target's destructor, before its members go: afterwards no call reaches it (a call
  // running on another thread is waited for).
  void Remove(void* token) {
    std::lock_guard lock(lock_);
    targets_.erase(reinterpret_cast<std::uintptr_t>(token));
  }
  // Runs use(target) while the token's target lives, holding it alive meanwhile; a token whose
  // target went is logged as `where`'s stale call and does nothing. The module's thread.
  template <typename Use>
  void With(void* token, const char* where, Use&& use) {
    std::lock_guard lock(lock_);
    const auto it = targets_.find(reinterpret_cast<std::uintptr_t>(token));
    if (it == targets_.end()) {
      win::ReportBoundaryLine(std::string(where) +
                              ": the page object it was registered for is gone");
      return;
    }
    use(*it->second);
  }

 private:
  // Recursive: a target's use may raise another event of the module on the same thread.
  std::recursive_mutex lock_;
  std::uintptr_t last_ = 0;
  std::map<std::uintptr_t, T*> targets_;
};

}  // namespace nimbrel::workers

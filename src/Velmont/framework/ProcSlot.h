#pragma once
// One export of the framework library, resolved by name on first use and kept for the life of
// the process. Atomic: any thread may resolve; two threads that race resolve the same address.
#include <atomic>

namespace velmont::framework {

struct ProcSlot {
  std::atomic<void*> address{nullptr};
  // The address; throws EFrameworkLoad (FrameworkLibrary.h) when the library or export is
  // missing, and tries again at the next call.
  void* Get(const char* exportName);
  template <typename Fn>
  Fn As(const char* exportName) {
    return reinterpret_cast<Fn>(Get(exportName));
  }
};

}  // namespace velmont::framework

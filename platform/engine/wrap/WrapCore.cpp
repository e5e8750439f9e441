// Reports of the boundary layer.
#include <mutex>
#include <set>
#include <string>

#include "engine/wrap/WrapCore.h"

namespace wrap {

void ReportMissing(const char* what) noexcept {
  try {
    static std::mutex m;
    static std::set<std::string> reported;
    std::lock_guard lock(m);
    if (reported.insert(what).second)
      win::ReportBoundaryLine(std::string("engine interface: no ") + what);
  } catch (...) {
    // Logging must not fail the call that found the gap.
  }
}

}  // namespace wrap

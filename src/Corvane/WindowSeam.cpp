// The framework's windows are not built into the library yet: no window is created.
#include "WindowSeam.h"

namespace {

class NoWindows final : public IShellWindows {
 public:
  void CreateFrameworkMainWindow(bool) override {}
  bool IsWorkbenchTabMode() override { return false; }
};

}  // namespace

IShellWindows& DefaultShellWindows() {
  static NoWindows windows;
  return windows;
}

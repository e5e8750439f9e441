// The framework's windows are not built into the library yet: no window is created.
#include "shell/WindowSeam.h"

#include <windows.h>

#include "Win/MessagePump.h"

namespace shell {

namespace {

class NoWindows final : public IShellWindows {
 public:
  void CreateFrameworkMainWindow(bool) override {}
  bool IsWorkbenchTabMode() override { return false; }
  // No application object: the thread's pending messages are dispatched directly.
  void ProcessMessages() override {
    // A WM_QUIT is left for the loop that owns the thread.
    if (const auto quit = win::PumpPendingMessages()) ::PostQuitMessage(int(*quit));
  }
};

}  // namespace

IShellWindows& DefaultShellWindows() {
  static NoWindows windows;
  return windows;
}

}  // namespace shell

// The frame object's windows until the library's wiring point gives it the windows layer's (and
// in tests that build the shell alone): no window is created, pending messages are dispatched.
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

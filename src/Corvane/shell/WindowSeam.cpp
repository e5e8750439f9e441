// The framework's windows are not built into the library yet: no window is created.
#include "shell/WindowSeam.h"

#include <windows.h>

namespace shell {

namespace {

class NoWindows final : public IShellWindows {
 public:
  void CreateFrameworkMainWindow(bool) override {}
  bool IsWorkbenchTabMode() override { return false; }
  // No application object: the thread's pending messages are dispatched directly.
  void ProcessMessages() override {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage(int(msg.wParam));  // left for the loop that owns the thread
        break;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
};

}  // namespace

IShellWindows& DefaultShellWindows() {
  static NoWindows windows;
  return windows;
}

}  // namespace shell

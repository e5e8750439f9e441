#include "windows/ShellWindows.h"

#include "windows/FrameworkWindows.h"
#include "forms/Application.h"

namespace {

class TFrameworkShellWindows final : public IShellWindows {
 public:
  void CreateFrameworkMainWindow(bool bAppSetMainForm) override {
    ::CreateFrameworkMainWindow(bAppSetMainForm);
  }
  bool IsWorkbenchTabMode() override { return ::IsWorkbenchTabMode(); }
  void ProcessMessages() override { forms::Application().ProcessMessages(); }
};

}  // namespace

IShellWindows& FrameworkShellWindows() {
  static TFrameworkShellWindows windows;
  return windows;
}

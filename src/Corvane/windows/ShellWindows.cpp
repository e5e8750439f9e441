/*
 * Passes the shell's window calls on to the framework through one stateless object built on first
 * use.
 */
#include "windows/ShellWindows.h"

#include "forms/Application.h"
#include "windows/FrameworkWindows.h"

namespace windows {

namespace {

class TFrameworkShellWindows final : public shell::IShellWindows {
 public:
  void CreateFrameworkMainWindow(bool bAppSetMainForm) override {
    // The qualifier is needed: the bare name would find this method and recurse.
    windows::CreateFrameworkMainWindow(bAppSetMainForm);
  }
  bool IsWorkbenchTabMode() override { return windows::IsWorkbenchTabMode(); }
  void ProcessMessages() override { forms::Application().ProcessMessages(); }
};

}  // namespace

shell::IShellWindows& FrameworkShellWindows() {
  static TFrameworkShellWindows windows;
  return windows;
}

}  // namespace windows

#include "ShellWindows.h"

#include "FrameworkWindows.h"
#include "LibraryServices.h"
#include "forms/Application.h"

namespace {

class TFrameworkShellWindows final : public IShellWindows {
 public:
  void CreateFrameworkMainWindow(bool bAppSetMainForm) override {
    SetWindowServices(&LibraryWindowServices());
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

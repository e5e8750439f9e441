#include "ShellWindows.h"

#include "FrameworkWindows.h"
#include "LibraryServices.h"

namespace {

class TFrameworkShellWindows final : public IShellWindows {
 public:
  void CreateFrameworkMainWindow(bool bAppSetMainForm) override {
    SetWindowServices(&LibraryWindowServices());
    ::CreateFrameworkMainWindow(bAppSetMainForm);
  }
  bool IsWorkbenchTabMode() override { return ::IsWorkbenchTabMode(); }
};

}  // namespace

IShellWindows& FrameworkShellWindows() {
  static TFrameworkShellWindows windows;
  return windows;
}

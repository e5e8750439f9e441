#pragma once

namespace shell {

// The framework's windows as the start-up of the library sees them. The windows layer provides
// the real ones and the library's wiring point sets them on the frame object; until then
// DefaultShellWindows() creates no window. Main thread only.
class IShellWindows {
 public:
  virtual ~IShellWindows() = default;
  // Creates the hidden framework main window when it does not exist yet: as the application's
  // main form when bAppSetMainForm (the application window then gets no taskbar button),
  // otherwise as an ordinary form; width and height 0; the application will not show its main
  // form on run.
  virtual void CreateFrameworkMainWindow(bool bAppSetMainForm) = 0;
  // The program runs inside a workbench in tab mode.
  virtual bool IsWorkbenchTabMode() = 0;
  // One pass of the application's message processing: handles every pending message of the
  // thread, then returns.
  virtual void ProcessMessages() = 0;
};

IShellWindows& DefaultShellWindows();

}  // namespace shell

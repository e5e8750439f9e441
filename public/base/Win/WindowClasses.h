#pragma once
// The window classes a module registers. Every class is registered with the instance of the
// module this code is linked into (a library, or a test program), never the host program's: a
// class registered on the host's instance outlives an unloaded library with a window procedure
// that points into freed code, and the next window of that name (the library loaded again)
// crashes the host. The registry unregisters its classes when the module ends; it is made before
// the application object (forms::TApplication::Instance) so that it ends after the last window.
#include <windows.h>

#include <string>
#include <vector>

#include "Win/Handle.h"

namespace win {

// The instance of the module this code is linked into.
HINSTANCE ThisModuleInstance();

class WindowClasses {
 public:
  static WindowClasses& Instance();
  ~WindowClasses();
  WindowClasses(const WindowClasses&) = delete;
  WindowClasses& operator=(const WindowClasses&) = delete;

  // Registers the class with ThisModuleInstance() (wc.cbSize and wc.hInstance are set here)
  // unless it exists. False when the system refused it. Any thread.
  bool Register(WNDCLASSEXW wc);

 private:
  WindowClasses() = default;
  CriticalSection lock_;
  std::vector<std::wstring> names_;
};

// A hidden window that only receives messages (the tray icon's, the workbench's answer window):
// of its own class `className` with the procedure `proc` (registered once), style `style`, the
// parent or owner `parent`, and `userData` in GWLP_USERDATA. nullptr when it cannot be made.
// The thread that calls owns the window.
HWND CreateHiddenWindow(const wchar_t* className, WNDPROC proc, DWORD style, HWND parent,
                        void* userData);

}  // namespace win

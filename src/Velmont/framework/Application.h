#pragma once
// The program's application object: its hidden application window, which the framework adopts
// (InitWebCore gets its handle) and whose title the framework sets, and the processing of
// pending window messages outside the framework's loop. Main thread only.
#include <windows.h>

#include <string>

namespace velmont::framework {

class TApplication {
 public:
  // Makes the hidden application window (once).
  void Initialize();
  HWND Handle() const { return window_; }
  // The application window's text (the framework empties it when it adopts the window).
  std::wstring Title() const;
  // Handles every pending message, then returns; stops at WM_QUIT (remembered).
  void ProcessMessages();
  // Keeps handling messages for `ms` milliseconds.
  void ProcessMessagesFor(DWORD ms);
  // Minimises and restores the window: brings the application forward.
  void Minimize(HWND mainForm);
  void Restore(HWND mainForm);

 private:
  HWND window_ = nullptr;
  bool quit_ = false;
};

TApplication& Application();

}  // namespace velmont::framework

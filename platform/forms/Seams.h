#pragma once
// The two places where the forms layer leaves the process's control: a message box (blocks until
// a user answers) and the process's own immediate end. Both go through replaceable handlers so
// tests answer message boxes themselves and observe the exit path. Main thread only.
#include <windows.h>

#include <functional>
#include <string>

namespace forms {

// text, caption, flags (MB_TOPMOST already added) -> the button pressed (IDOK, IDCANCEL, ...).
using MessageBoxHandler = std::function<int(HWND owner, const std::wstring& text,
                                            const std::wstring& caption, UINT flags)>;
// Ends the process with the code; the default handler never returns.
using EndProcessHandler = std::function<void(UINT exitCode)>;

// A message box that stays above every other window.
int MessageBoxTopmost(HWND owner, const std::wstring& text, const std::wstring& caption,
                      UINT flags);
// Ends the process at once: no module finalisation runs.
void EndProcessNow(UINT exitCode);

// Replaces a handler for the lifetime of the object (the previous one comes back after).
class ScopedMessageBoxHandler {
 public:
  explicit ScopedMessageBoxHandler(MessageBoxHandler handler);
  ~ScopedMessageBoxHandler();
  ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
  ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

 private:
  MessageBoxHandler previous_;
};

class ScopedEndProcessHandler {
 public:
  explicit ScopedEndProcessHandler(EndProcessHandler handler);
  ~ScopedEndProcessHandler();
  ScopedEndProcessHandler(const ScopedEndProcessHandler&) = delete;
  ScopedEndProcessHandler& operator=(const ScopedEndProcessHandler&) = delete;

 private:
  EndProcessHandler previous_;
};

}  // namespace forms

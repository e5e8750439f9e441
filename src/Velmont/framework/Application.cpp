/*
 * Keeps the hidden application window and handles the thread's messages in slices. ProcessMessages
 * empties the queue and notes a quit request in quit_, and ProcessMessagesFor repeats that until
 * its time is up.
 */
#include "framework/Application.h"

#include "Win/MessagePump.h"

namespace velmont::framework {

void TApplication::Initialize() {
  // A second call keeps the existing window.
  if (window_) return;
  static const wchar_t kClass[] = L"VelmontApplication";
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  ::RegisterClassW(&wc);
  // A hidden pop-up: the application window has no taskbar button and is never shown.
  window_ = ::CreateWindowExW(0, kClass, L"Velmont", WS_POPUP | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                              nullptr, nullptr, wc.hInstance, nullptr);
}

std::wstring TApplication::Title() const {
  wchar_t text[512] = {};
  const int n = window_ ? ::GetWindowTextW(window_, text, 512) : 0;
  return std::wstring(text, std::size_t(n > 0 ? n : 0));
}

void TApplication::ProcessMessages() {
  if (win::PumpPendingMessages()) quit_ = true;
}

void TApplication::ProcessMessagesFor(DWORD ms) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    // Runs before the time check, so even a wait of 0 ms handles what is pending.
    ProcessMessages();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= ms) break;
    if (quit_) {
      ::Sleep(ms - elapsed);  // the loop was asked to end: nothing more to handle
      break;
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
  }
}

void TApplication::Minimize(HWND mainForm) {
  if (mainForm) ::ShowWindow(mainForm, SW_MINIMIZE);
}

void TApplication::Restore(HWND mainForm) {
  if (mainForm && ::IsIconic(mainForm)) ::ShowWindow(mainForm, SW_RESTORE);
}

TApplication& Application() {
  static TApplication app;
  return app;
}

}  // namespace velmont::framework

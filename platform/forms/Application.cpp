/*
 * Keeps the application window and runs the message loop. The window is made on the first call of
 * Handle, and messages are then drawn by Run, HandleMessage or ProcessMessages. These share
 * terminated_, so a quit met by a nested pump inside a handler also ends Run once that handler
 * returns.
 */
#include "forms/Application.h"

#include "Win/BoundaryGuard.h"
#include "Win/MessagePump.h"
#include "Win/WindowClasses.h"

namespace forms {

TApplication& TApplication::Instance() {
  // The window-class registry is made first so that it ends last: the classes are unregistered
  // after the forms and windows of the application are gone.
  win::WindowClasses::Instance();
  static TApplication app;
  return app;
}

LRESULT CALLBACK TApplication::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return win::Guarded(kHandlerBoundary, LRESULT{0}, [&] {
    if (msg == WM_ACTIVATEAPP) Instance().NotifyActivateApp(wp != 0);
    return ::DefWindowProcW(hwnd, msg, wp, lp);
  });
}

HWND TApplication::Handle() {
  if (!handle_) {
    static const wchar_t kClass[] = L"TApplication";
    WNDCLASSEXW wc{};
    wc.lpfnWndProc = &TApplication::WndProc;
    wc.lpszClassName = kClass;
    win::WindowClasses::Instance().Register(wc);
    handle_ = ::CreateWindowExW(0, kClass, title_.c_str(), WS_POPUP | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                                nullptr, nullptr, win::ThisModuleInstance(), nullptr);
    ownWindow_ = true;
  }
  return handle_;
}

bool TApplication::HandleMessage() {
  MSG msg;
  const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
  // GetMessageW gives -1 on failure, which a plain truth test would take for a message, so it ends
  // the loop just as WM_QUIT does.
  if (got == 0 || got == -1) {
    terminated_ = true;
    ::PostQuitMessage(0);  // an outer loop sees it too
    return false;
  }
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
  return true;
}

void TApplication::Run() {
  ShowMainFormOnRun();
  while (!terminated_) {
    MSG msg;
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      terminated_ = true;
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  ::PostQuitMessage(0);
}

void TApplication::ProcessMessages() {
  if (win::PumpPendingMessages()) terminated_ = true;
}

void TApplication::ProcessMessagesFor(DWORD ms) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    ProcessMessages();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 0x20, which is 32 ms.
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= ms) break;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
  }
}

void TApplication::SetTitle(const std::wstring& title) {
  title_ = title;
  if (handle_) ::SetWindowTextW(handle_, title.c_str());
}

void TApplication::SetIcon(HICON icon) {
  icon_ = icon;
  HWND h = Handle();
  ::SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  ::SetClassLongPtrW(h, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
}

void TApplication::NotifyActivateApp(bool active) {
  // Both WndProc and the forms report WM_ACTIVATEAPP, so repeats are dropped and the events fire
  // once per change. active_ is set first, so handlers already see the new state.
  if (active == active_) return;
  active_ = active;
  if (active) {
    OnActivate();
  } else {
    OnDeactivate();
  }
}

RECT ScreenWorkArea() {
  RECT r{};
  // If the query fails, the whole primary screen serves as the work area, taskbar included.
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) {
    r = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  return r;
}

}  // namespace forms

/*
 * Lets one process per application ID run and lets later ones reach it through a registered window
 * message. The constructor hooks the application window, TakeInstance then decides by the mutex
 * who is first, and a later process broadcasts its window. The hooked procedure finds its object
 * through the file's global pointer, passes the instance message to OnInstanceMessage and sends
 * other messages on to the earlier procedure. The context is held by reference and must outlive
 * the guard.
 */
#include "startup/InstanceGuard.h"

#include "Win/BoundaryGuard.h"
#include "Win/ProcessInfo.h"
#include "context/VeskContext.h"
#include "framework/Application.h"
#include "framework/Corvane.h"
#include "splash/SplashForm.h"

namespace velmont::startup {
namespace {

// Only one guard per process owns the application window's procedure.
TInstanceGuard* gGuard = nullptr;

}  // namespace

TInstanceGuard::TInstanceGuard(const std::wstring& appId, HWND applicationWindow,
                               context::TVeskContext& context)
    : appId_(appId), appWindow_(applicationWindow), context_(context) {
  // The same text yields the same message number in every process of the session, which is what
  // lets two instances understand each other.
  message_ = ::RegisterWindowMessageW(appId.c_str());
  // Set before the window is hooked, since the procedure finds its object only through this
  // pointer.
  gGuard = this;
  if (appWindow_) {
    previous_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        appWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InstanceMessageProc)));
  }
}

TInstanceGuard::~TInstanceGuard() {
  // The old procedure is put back only while this one is still on top; otherwise a hook installed
  // later would be cut off.
  if (appWindow_ && previous_ &&
      ::GetWindowLongPtrW(appWindow_, GWLP_WNDPROC) ==
          reinterpret_cast<LONG_PTR>(&InstanceMessageProc)) {
    ::SetWindowLongPtrW(appWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
  }
  if (gGuard == this) gGuard = nullptr;
}

bool TInstanceGuard::TakeInstance() {
  mutex_.reset(::CreateMutexW(nullptr, FALSE, appId_.c_str()));
  // CreateMutexW also returns a valid handle for an existing mutex, so the last error tells the
  // first instance from a later one. It has to be read before another call changes it.
  if (mutex_ && ::GetLastError() != ERROR_ALREADY_EXISTS) return true;
  // A handle kept here would hold the name alive after the first instance has ended.
  mutex_.reset();
  // The broadcast is posted, so it does not wait for the receivers, and it leaves out this
  // process's own windows.
  DWORD recipients = BSM_APPLICATIONS;
  ::BroadcastSystemMessageW(BSF_POSTMESSAGE | BSF_IGNORECURRENTTASK, &recipients, message_, 2,
                            reinterpret_cast<LPARAM>(appWindow_));
  return false;
}

LRESULT CALLBACK TInstanceGuard::InstanceMessageProc(HWND hwnd, UINT message, WPARAM wp,
                                                     LPARAM lp) {
  TInstanceGuard* self = gGuard;
  if (self && message == self->message_) {
    // Exceptions must not leave a window procedure for the system code that called it.
    win::GuardedVoid("InstanceMessageProc", [&] { self->OnInstanceMessage(wp, lp); });
    return 0;
  }
  const WNDPROC previous = self ? self->previous_ : nullptr;
  return previous ? ::CallWindowProcW(previous, hwnd, message, wp, lp)
                  : ::DefWindowProcW(hwnd, message, wp, lp);
}

LRESULT TInstanceGuard::OnInstanceMessage(WPARAM wp, LPARAM lp) {
  const HWND window = reinterpret_cast<HWND>(lp);
  const HWND mainForm = context_.MainFormHD();
  switch (wp) {
    case 1:
      // Without a window to bring forward, this process is not ended either.
      if (!window) return 0;
      if (::IsIconic(window)) {
        ::OpenIcon(window);
      } else {
        ::SetForegroundWindow(window);
      }
      ::SetWindowLongPtrW(appWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
      // Closed before the process ends, so the ID is free for the next start.
      mutex_.reset();
      win::TerminateSelf();
      return 0;
    case 2:
      framework::Corvane().WriteLogW(L"收到Restore" + std::to_wstring(static_cast<long long>(lp)) +
                                     L"，返回：" +
                                     std::to_wstring(reinterpret_cast<std::intptr_t>(mainForm)));
      ::PostMessageW(window, message_, 1, reinterpret_cast<LPARAM>(mainForm));
      // The reply is already posted by now; a main form that is in front is left as it is.
      if (::GetForegroundWindow() != mainForm) {
        framework::Application().Minimize(mainForm);
        framework::Application().Restore(mainForm);
      }
      return 0;
    case 3:
      framework::Corvane().WriteLogW(
          L"收到广播" + std::to_wstring(static_cast<long long>(lp)) + L"，返回：" +
          std::to_wstring(reinterpret_cast<std::intptr_t>(context_.Handle())));
      ::PostMessageW(window, WM_INSTANCE_REPLY, 3, reinterpret_cast<LPARAM>(context_.Handle()));
      return 0;
    case 4:
      context_.RunNeedHelpScript();
      framework::Application().Restore(mainForm);
      splash::ForceForegroundWindow(mainForm);
      return 0;
    default: return 0;
  }
}

}  // namespace velmont::startup

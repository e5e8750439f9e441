#include "forms/Application.h"

#include <algorithm>

#include "Win/BoundaryGuard.h"
#include "Win/MessagePump.h"
#include "Win/WindowClasses.h"
#include "forms/Form.h"

namespace forms {

TApplication& TApplication::Instance() {
  // The window-class registry is made first so that it ends last: the classes are unregistered
  // after the forms and windows of the application are gone.
  win::WindowClasses::Instance();
  static TApplication app;
  return app;
}

TApplication::~TApplication() {
  ending_ = true;
  while (!forms_.empty()) forms_.pop_back();
  if (ownWindow_ && handle_) ::DestroyWindow(handle_);
}

void TApplication::Initialize(HWND hostWindow) {
  // A handle that is no window (stale, or garbage from the host) is not adopted: the application
  // would give up its own window, and with it every form that window owns, for nothing.
  if (hostWindow && hostWindow != handle_ && ::IsWindow(hostWindow)) {
    if (ownWindow_ && handle_) {
      // Destroying an owner destroys the windows it owns: the forms move to the host's window
      // first.
      for (const auto& form : forms_) {
        if (form->Handle() && ::GetWindow(form->Handle(), GW_OWNER) == handle_) {
          form->SetOwner(hostWindow);
        }
      }
      ::DestroyWindow(handle_);
    }
    handle_ = hostWindow;
    ownWindow_ = false;
  }
  terminated_ = false;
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
  if (ShowMainForm && mainForm_ && Exists(mainForm_)) mainForm_->Show();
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

void TApplication::Minimize() {
  if (mainForm_ && Exists(mainForm_) && mainForm_->Handle()) {
    ::ShowWindow(mainForm_->Handle(), SW_MINIMIZE);
  }
  if (!minimized_) {
    minimized_ = true;
    OnMinimize();
  }
}

void TApplication::Restore() {
  if (mainForm_ && Exists(mainForm_) && mainForm_->Handle() && ::IsIconic(mainForm_->Handle())) {
    ::ShowWindow(mainForm_->Handle(), SW_RESTORE);
  }
  if (minimized_) {
    minimized_ = false;
    OnRestore();
  }
}

void TApplication::BringToFront() {
  if (mainForm_ && Exists(mainForm_) && mainForm_->Handle()) {
    ::SetForegroundWindow(mainForm_->Handle());
  }
}

void TApplication::NotifyActivateApp(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active) {
    OnActivate();
  } else {
    OnDeactivate();
  }
}

void TApplication::Adopt(std::unique_ptr<TForm> form) { forms_.push_back(std::move(form)); }

void TApplication::FreeForm(TForm* form) {
  auto it =
      std::find_if(forms_.begin(), forms_.end(), [form](const auto& f) { return f.get() == form; });
  if (it == forms_.end()) return;
  std::unique_ptr<TForm> owned = std::move(*it);
  forms_.erase(it);
  if (mainForm_ == form) mainForm_ = nullptr;
  owned->BeforeDestruction();
  owned.reset();  // the destructor may free further forms
}

void TApplication::Release(TForm* form) {
  if (!Exists(form)) return;
  if (form->Handle()) {
    ::PostMessageW(form->Handle(), CM_RELEASE, 0, 0);
  } else {
    FreeForm(form);
  }
}

bool TApplication::Exists(const TForm* form) const {
  return form && std::any_of(forms_.begin(), forms_.end(),
                             [form](const auto& f) { return f.get() == form; });
}

std::vector<TForm*> TApplication::Forms() const {
  std::vector<TForm*> out;
  for (const auto& f : forms_) out.push_back(f.get());
  return out;
}

void TApplication::FreeAllForms() {
  while (!forms_.empty()) FreeForm(forms_.back().get());
  mainForm_ = nullptr;
  terminated_ = false;
  minimized_ = false;
}

RECT ScreenWorkArea() {
  RECT r{};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) {
    r = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  return r;
}

}  // namespace forms

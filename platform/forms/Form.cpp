/*
 * Wraps one top-level window and turns its messages into overridable life-cycle events. A message
 * enters at WindowMessage and goes on to WndProc, where HandleMessage has the first look and
 * DefaultHandler takes what is left. The application object owns the forms: a form asks it to be
 * released, and ShowModal runs its message handling in a loop of its own. The window does not
 * exist until CreateHandle has run, so many methods check the handle first.
 */
#include "forms/Form.h"

#include <vector>

#include "Win/BoundaryGuard.h"
#include "Win/MemberWindowProc.h"
#include "Win/WindowClasses.h"
#include "forms/Application.h"
#include "forms/Controls.h"

namespace forms {
namespace {

BOOL CALLBACK CollectWindow(HWND h, LPARAM data) {
  return win::Guarded(kHandlerBoundary, FALSE, [&] {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(h);
    return TRUE;
  });
}

}  // namespace

// Makes no window yet: CreateParams and OnCreate are virtual, and a call from this constructor
// would not reach an override.
TForm::TForm(std::wstring className, HWND owner)
    : className_(std::move(className)), owner_(owner) {}

// The derived part is already gone here, so OnDestroy is not called; BeforeDestruction has to run
// earlier, while the object is whole.
TForm::~TForm() {
  destroying_ = true;
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

void TForm::BeforeDestruction() {
  if (!destroying_) {
    destroying_ = true;
    OnDestroy();
  }
}

DWORD TForm::BorderStyleBits(TBorderStyle style) {
  switch (style) {
    case TBorderStyle::bsNone: return WS_POPUP;
    case TBorderStyle::bsSingle: return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    case TBorderStyle::bsSizeable:
      return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
    case TBorderStyle::bsToolWindow: return WS_CAPTION | WS_SYSMENU;
  }
  return 0;
}

// The style lacks WS_VISIBLE, so the form stays hidden until it is shown. An override that calls
// this first can then change single values.
void TForm::CreateParams(TCreateParams& params) {
  params.Style = WS_CLIPCHILDREN | BorderStyleBits(borderStyle_);
  params.WndParent = owner_ ? owner_ : Application().Handle();
  params.Bounds = {0, 0, 400, 300};
}

void TForm::CreateHandle() {
  if (hwnd_) return;
  WNDCLASSEXW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &win::MemberWindowProc<&TForm::WindowMessage, kHandlerBoundary, true>;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = className_.c_str();
  win::WindowClasses::Instance().Register(wc);
  TCreateParams p;
  CreateParams(p);
  // The handle is stored by WindowMessage at WM_NCCREATE, not from this return value, because
  // further messages arrive before the call returns and need it. HandleMessage therefore sees
  // messages before OnCreate has run.
  HWND made =
      ::CreateWindowExW(p.ExStyle, className_.c_str(), L"", p.Style, p.Bounds.left, p.Bounds.top,
                        p.Bounds.right - p.Bounds.left, p.Bounds.bottom - p.Bounds.top, p.WndParent,
                        nullptr, win::ThisModuleInstance(), this);
  if (!made) {
    throw EWindowCreateError("CreateWindowEx failed for " + std::to_string(::GetLastError()));
  }
  OnCreate();
}

// A message the form fails to handle answers 0 (for WM_NCCREATE: the window is not made and
// CreateHandle reports EWindowCreateError).
LRESULT TForm::WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) hwnd_ = hwnd;
  return WndProc(msg, wp, lp);
}

LRESULT TForm::DefaultHandler(UINT msg, WPARAM wp, LPARAM lp) {
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

bool TForm::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT TForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  // True skips the built-in handling below as well: an override that claims WM_NCDESTROY would
  // leave hwnd_ set to a dead window.
  if (HandleMessage(msg, wp, lp, result)) return result;
  switch (msg) {
    // Not passed on, since the default processing of WM_CLOSE destroys the window.
    case WM_CLOSE: Close(); return 0;
    case WM_SHOWWINDOW:
      if (wp) OnShow();
      break;
    // The high word tells whether the window is minimised, so only the low word is compared:
    // 0x00010000 is a deactivation.
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) OnActivate();
      break;
    case WM_ACTIVATEAPP: Application().NotifyActivateApp(wp != 0); break;
    case WM_SIZE:
      RealignChildren(hwnd_);
      OnResize();
      break;
    // Deletes this object, so no member may be touched afterwards. Release posts the message so
    // that the form is freed from the message loop and not inside the method that asked for it.
    case CM_RELEASE: Application().FreeForm(this); return 0;
    case WM_NCDESTROY: {
      // The window's last message: its default processing still needs the handle (it frees
      // what the system keeps for the window); the form forgets the handle only afterwards.
      const LRESULT r = DefaultHandler(msg, wp, lp);
      hwnd_ = nullptr;
      return r;
    }
    default: break;
  }
  return DefaultHandler(msg, wp, lp);
}

void TForm::Show() {
  if (!hwnd_) return;
  if (::IsWindowVisible(hwnd_)) {
    ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  ::ShowWindow(hwnd_, SW_SHOW);
}

void TForm::Hide() {
  if (hwnd_) ::ShowWindow(hwnd_, SW_HIDE);
}

bool TForm::Visible() const { return hwnd_ && ::IsWindowVisible(hwnd_); }

bool TForm::CloseQuery() {
  bool canClose = true;
  OnCloseQuery(canClose);
  return canClose;
}

void TForm::Close() {
  // In a modal show the result is enough: the loop in ShowModal sees it and asks CloseQuery and
  // OnClose itself.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::caHide;
  OnClose(action);
  switch (action) {
    case TCloseAction::caNone: return;
    case TCloseAction::caHide: Hide(); break;
    case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
    case TCloseAction::caFree: Application().Release(this); break;
  }
  // Reached for each action but caNone, so a main form that is merely hidden or minimised by
  // closing also ends the application.
  if (Application().MainForm() == this) Application().Terminate();
}

int TForm::ShowModal() {
  if (!hwnd_) return mrNone;
  // Every other enabled window of this thread is disabled for the modal show.
  std::vector<HWND> disabled;
  ::EnumThreadWindows(::GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&disabled));
  // Keeps just the windows this show really disables, so that the end does not enable others. If A
  // is modal over B and opens C modally, B is already disabled; C disables A and later gives back
  // A alone.
  std::erase_if(disabled, [this](HWND h) {
    return h == hwnd_ || !::IsWindowVisible(h) || !::IsWindowEnabled(h);
  });
  for (HWND h : disabled) ::EnableWindow(h, FALSE);

  modal_ = true;
  modalResult_ = mrNone;
  Show();
  // hwnd_ becomes null when the window is destroyed, so the loop tests a copy.
  HWND self = hwnd_;
  while (::IsWindow(self)) {
    if (modalResult_ != mrNone) {
      // A set result ends the show unless the form refuses to close.
      modal_ = false;
      bool canClose = CloseQuery();
      TCloseAction action = TCloseAction::caHide;
      // An action other than caNone ends the show, but is not carried out: the form is hidden
      // below even for caFree or caMinimize.
      if (canClose) OnClose(action);
      modal_ = true;
      if (canClose && action != TCloseAction::caNone) break;
      // Without this reset a refused close would be asked again on each pass.
      modalResult_ = mrNone;
    }
    if (!Application().HandleMessage()) {
      if (modalResult_ == mrNone) modalResult_ = mrCancel;
      break;
    }
  }
  modal_ = false;
  // The windows are enabled before the form hides; otherwise the system could find no enabled
  // window here to activate and turn to another program's.
  for (HWND h : disabled) {
    if (::IsWindow(h)) ::EnableWindow(h, TRUE);
  }
  if (::IsWindow(self)) Hide();
  return modalResult_;
}

TWindowState TForm::WindowState() const {
  if (!hwnd_) return TWindowState::wsNormal;
  if (::IsIconic(hwnd_)) return TWindowState::wsMinimized;
  if (::IsZoomed(hwnd_)) return TWindowState::wsMaximized;
  return TWindowState::wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  if (!hwnd_) return;
  const bool visible = ::IsWindowVisible(hwnd_) != FALSE;
  switch (state) {
    case TWindowState::wsNormal:
      if (::IsIconic(hwnd_) || ::IsZoomed(hwnd_)) {
        ::ShowWindow(hwnd_, visible ? SW_RESTORE : SW_SHOWNOACTIVATE);
        if (!visible) ::ShowWindow(hwnd_, SW_HIDE);
      }
      break;
    case TWindowState::wsMinimized:
      if (visible) {
        ::ShowWindow(hwnd_, SW_MINIMIZE);
      } else if (!::IsIconic(hwnd_)) {
        // A hidden window only takes the state, as a form does that is not showing: shown
        // minimised and hidden again, it would go to the display and back (about 10 ms under
        // Wine, on the start-up's way for the framework's hidden main window). Its place now is
        // the one it is restored to.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        ::GetWindowPlacement(hwnd_, &placement);
        ::GetWindowRect(hwnd_, &placement.rcNormalPosition);
        // SW_HIDE keeps the window off the display, so the WS_MINIMIZE bit is set by hand;
        // IsIconic, and with it WindowState, reads that bit.
        placement.showCmd = SW_HIDE;
        ::SetWindowPlacement(hwnd_, &placement);
        ::SetWindowLongPtrW(hwnd_, GWL_STYLE, ::GetWindowLongPtrW(hwnd_, GWL_STYLE) | WS_MINIMIZE);
      }
      break;
    // Unlike the two cases above, this also shows a hidden window.
    case TWindowState::wsMaximized: ::ShowWindow(hwnd_, SW_MAXIMIZE); break;
  }
}

void TForm::SetBounds(int left, int top, int width, int height) {
  if (hwnd_) {
    ::SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

RECT TForm::BoundsRect() const {
  RECT r{};
  if (hwnd_) ::GetWindowRect(hwnd_, &r);
  return r;
}

int TForm::Width() const {
  const RECT r = BoundsRect();
  return r.right - r.left;
}

int TForm::Height() const {
  const RECT r = BoundsRect();
  return r.bottom - r.top;
}

void TForm::SetCaption(const std::wstring& caption) {
  if (hwnd_) ::SetWindowTextW(hwnd_, caption.c_str());
}

std::wstring TForm::Caption() const {
  if (!hwnd_) return {};
  // One more than the length, for the terminating null: "Main" needs 5 characters, 4 are copied,
  // and the resize drops the fifth.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(hwnd_, text.data(), int(text.size()))));
  return text;
}

void TForm::SetBorderStyle(TBorderStyle style) {
  borderStyle_ = style;
  if (!hwnd_) return;
  // The bits of bsSizeable include those of bsSingle and bsToolWindow, so with WS_POPUP this masks
  // the frame bits of each border style. Others, such as WS_VISIBLE, survive the change.
  const DWORD all = BorderStyleBits(TBorderStyle::bsSizeable) | WS_POPUP;
  DWORD s = static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_STYLE));
  s = (s & ~all) | BorderStyleBits(style);
  ::SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(s));
  ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::SetExStyle(DWORD add, DWORD remove) {
  if (!hwnd_) return;
  DWORD s = static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  // A bit given in both arguments ends up set, since adding comes last.
  s = (s & ~remove) | add;
  ::SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, static_cast<LONG_PTR>(s));
  ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::SetOwner(HWND owner) {
  owner_ = owner;
  // For a top-level window this index sets the owner, not a parent. Null leaves a live window
  // without an owner, whereas in CreateParams it means the application window.
  if (hwnd_) ::SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
}

void TForm::BringToFront() {
  if (!hwnd_) return;
  ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetForegroundWindow(hwnd_);
}

}  // namespace forms

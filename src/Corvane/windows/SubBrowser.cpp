/*
 * Runs a browser window from creation to close on top of TMainForm, with behaviour picked by run
 * mode, start-up parameters and whether it is the application's main form. CreateParams fixes the
 * window style; OnCreate then sets up the bubble state, the tray icon and the registration with
 * the framework main window, which OnDestroy takes back. A close first passes OnCloseQuery, which
 * may turn it into a hide to the tray, and then OnClose, which re-enables the opener and picks the
 * close action. Windows with a caller pass activation on to it by messages.
 */
#include "windows/SubBrowser.h"

#include <algorithm>

#include "Win/DayLog.h"
#include "Win/HandleFields.h"
#include "Win/ModulePath.h"
#include "forms/Application.h"
#include "forms/Seams.h"
#include "windows/WindowServices.h"

namespace windows {

namespace {

rules::TControlParams& Params() { return WindowServices().ControlParams(); }

std::wstring HandleText(HWND h) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(h)); }

HICON ApplicationIcon() {
  if (HICON icon = forms::Application().Icon()) return icon;
  return ::LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

TfrmSubBrowser::TfrmSubBrowser(corvane::TProcWebBrowserEventEx handler,
                               const TOpenNewFormSet& record)
    : TMainForm(L"TfrmSubBrowser", handler, record) {
  FRunMode = static_cast<TWebRunMode>(record.RunMode);
}

TfrmSubBrowser::~TfrmSubBrowser() = default;

// A window of a pre-run process follows its caller until it is popped out; RMSingleProcInc follows
// it in either case.
bool TfrmSubBrowser::IsCallerBound() const {
  return (Params().bIsPreRun && !FbSelfIsPopoutForm) || FRunMode == RMSingleProcInc;
}

HWND TfrmSubBrowser::CallerWindow() const { return win::WindowFromField(FOpenFormSet.CallerHd); }

void TfrmSubBrowser::CreateParams(forms::TCreateParams& params) {
  TMainForm::CreateParams(params);
  // The first matching case wins, so a bubble never gets the taskbar styles below. WS_EX_LAYERED
  // keeps the window invisible until its attributes are set, which OnCreate does with full opacity
  // (255).
  if (FRunMode == RMAsPopBubble) {
    params.Style = WS_POPUP | WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW;
    params.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
    params.WndParent = nullptr;
  } else if (Params().bIsPreRun || FRunMode == RMSingleProcInc) {
    params.ExStyle |= WS_EX_TOOLWINDOW;
  } else if (Params().iTaskbarICOMode == 2 && !IsAppMainForm()) {
    // WS_EX_APPWINDOW gives a secondary window its own taskbar button, while WS_EX_TOOLWINDOW
    // above keeps a window off the taskbar.
    params.ExStyle |= WS_EX_APPWINDOW;
  }
}

void TfrmSubBrowser::OnCreate() {
  TMainForm::OnCreate();
  if (FRunMode == RMAsPopBubble) {
    ::SetLayeredWindowAttributes(Handle(), 0, 255, LWA_ALPHA);
    // Remembered so that OnActivate can hand the focus back if the new bubble takes it.
    FcurActiveWnd = ::GetFocus();
    FInitPopTime = ::GetTickCount();
  }
  // The main form's auto-close timer blinks the tray icon while pop bubbles are open.
  if (IsAppMainForm()) tmrAutoClose.OnTimer = [this] { TrayBlink(); };
  const int mode = Params().iTaskbarICOMode;
  // The test for an existing icon also keeps a repeated call from adding the menu entries twice.
  if (IsAppMainForm() && (mode == 0 || mode == 3) && !FCnTrayIcon) {
    pmPopMenu.Add(L"打开(&O)", [this] { ShowApplication(); });
    pmPopMenu.Add(L"退出软件(&E)", [this] {
      // The cache is saved and the icon hidden before the process ends; an icon not removed can
      // linger in the notification area.
      WindowServices().SaveOfflineCache();
      if (FCnTrayIcon) FCnTrayIcon->SetVisible(false);
      forms::EndProcessNow(static_cast<UINT>(-1));
    });
    FCnTrayIcon = std::make_unique<forms::TTrayIcon>();
    FCnTrayIcon->SetIcon(ApplicationIcon());
    FCnTrayIcon->SetHint(forms::Application().Title());
    FCnTrayIcon->PopupMenu = &pmPopMenu;
    FCnTrayIcon->OnClick = [this] { ShowApplication(); };
    FCnTrayIcon->OnDblClick = [this] { ShowApplication(); };
    if (mode == 0) {
      FCnTrayIcon->SetVisible(true);
      const std::wstring title = forms::Application().Title();
      FCnTrayIcon->ShowBalloonHint(title, L"欢迎使用" + title, NIIF_INFO);
    }
  }
  if (TMainForm* main = FrameworkMainWindow()) {
    main->OnSubFormLive(true, this);
    // Set only when the main window was told, so that OnDestroy reports the end of just those
    // windows whose start was reported.
    bRegistered = true;
  }
}

void TfrmSubBrowser::OnDestroy() {
  if (bRegistered) {
    bRegistered = false;
    // Looked up again instead of being kept from OnCreate, because the main window may have gone
    // in between.
    if (TMainForm* main = FrameworkMainWindow()) main->OnSubFormLive(false, this);
  }
  TMainForm::OnDestroy();
}

void TfrmSubBrowser::OnShow() {
  const bool first = !shownOnScreen_;
  TMainForm::OnShow();
  if (first) {
    ::PostMessageW(Handle(), wm::WM_FRAME_BRING_FRONT, 1, reinterpret_cast<LPARAM>(Handle()));
  }
}

void TfrmSubBrowser::ShowDebugButtons() {
  // btnDebug stands for all three buttons, which are made once. BringFront calls this each time,
  // so they can still appear when the debug switch is turned on later.
  if (btnDebug || !frame_ || !pnlHead || !frame_->IsDebugEnable()) return;
  constexpr int kWidth = 36, kHeight = 18, kTop = 3;
  auto button = [this](const wchar_t* text, int left) {
    auto b = std::make_unique<forms::TFlatButton>(pnlHead->Handle());
    b->SetText(text);
    b->SetBounds(left, kTop, kWidth, kHeight);
    b->SetVisible(true);
    return b;
  };
  // Places three buttons with 4-pixel gaps left of btnMin. With btnMin at 700, left is 700 - 120 -
  // 4 = 576, the buttons start at 576, 616 and 656, and the last ends at 692. A narrow header
  // clamps left to 0.
  const int left = std::max(0, int(btnMin->BoundsRect().left) - 3 * (kWidth + 4) - 4);
  btnDebug = button(L"调试", left);
  btnRefresh = button(L"刷新", left + kWidth + 4);
  btnDebugClose = button(L"关闭", left + 2 * (kWidth + 4));
  btnDebug->OnClick = [this] {
    if (frame_) frame_->ShowDebugForm();
  };
  btnRefresh->OnClick = [this] {
    if (frame_) frame_->Reload();
  };
  btnDebugClose->OnClick = [this] {
    if (frame_) frame_->SendWindowCloseEvent();
    CloseButtonClick();
  };
}

void TfrmSubBrowser::BringFront(WPARAM wp) {
  if (!IsLiveForm(this)) return;
  if (FRunMode == RMSingleProcInc) pnl_Container->Bevel = false;
  ShowDebugButtons();
  if (IsCallerBound()) return;
  BringToFront();
  ::SetWindowPos(forms::Application().Handle(), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (wp == 101 && FCurFocus && ::IsWindow(FCurFocus)) ::SetFocus(FCurFocus);
  win::WriteLogMsgW(L"TfrmSubBrowser.wmBringFront " + HandleText(Handle()));
}

// Does nothing unless the window is bound to a caller. The request is posted, so this thread does
// not wait for the caller's.
void TfrmSubBrowser::SetMainFormToFront() {
  if (!IsCallerBound()) return;
  FCurFocus = ::GetFocus();
  ::PostMessageW(CallerWindow(), wm::WM_FRAME_CALLER_ACTION, 4, reinterpret_cast<LPARAM>(Handle()));
}

void TfrmSubBrowser::OnActivate() {
  // For its first 600 ms a bubble returns the focus to the window that had it and skips the base
  // handling. The unsigned subtraction stays right when the tick count wraps.
  if (FRunMode == RMAsPopBubble && ::GetTickCount() - FInitPopTime < 600) {
    if (FcurActiveWnd && ::IsWindow(FcurActiveWnd)) ::SetFocus(FcurActiveWnd);
    return;
  }
  win::WriteLogMsgW(L"FormActivate " + HandleText(Handle()));
  TMainForm::OnActivate();
}

// Returns false, with nothing hidden, unless this is the main form in tray mode 0 or 3 with an
// icon; OnCloseQuery relies on that to let other closes go on.
bool TfrmSubBrowser::MinimizeToTray() {
  const int mode = Params().iTaskbarICOMode;
  if (!IsAppMainForm() || (mode != 0 && mode != 3) || !FCnTrayIcon) return false;
  Hide();
  ::ShowWindow(forms::Application().Handle(), SW_HIDE);
  // OnCreate shows the icon at once only in mode 0, so in mode 3 the first minimise shows it, with
  // a balloon that is not repeated.
  if (mode == 3 && !bTrayBalloonShown) {
    bTrayBalloonShown = true;
    FCnTrayIcon->SetVisible(true);
    const std::wstring title = forms::Application().Title();
    FCnTrayIcon->ShowBalloonHint(
        title, title + L"已最小化到托盘继续为您服务！\r\n如需关闭，可点击右键选择退出软件!",
        NIIF_INFO);
  }
  return true;
}

void TfrmSubBrowser::ShowApplication() {
  forms::Application().Restore();
  Show();
  SetWindowState(forms::TWindowState::wsNormal);
  BringToFront();
}

void TfrmSubBrowser::MinWindow() {
  TMainForm::MinWindow();
  if (Params().bMinFormAutoHide) MinimizeToTray();
}

// With the question enabled, the main form closes on OK, and any other answer tries the tray and
// refuses the close. Without it, a main form in mode 0 or 3 goes to the tray instead of closing. A
// secondary window closes only once FbCanClose is set.
void TfrmSubBrowser::OnCloseQuery(bool& canClose) {
  if (Params().bWhenCloseNeedAsk && IsAppMainForm()) {
    const int answer = forms::MessageBoxTopmost(Handle(), L"您确定要退出系统吗？", L"提示",
                                                MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDOK) {
      MinimizeToTray();
      canClose = false;
      return;
    }
    if (FCnTrayIcon) FCnTrayIcon->SetVisible(false);
  } else if (MinimizeToTray()) {
    canClose = false;
    return;
  }
  if (!IsAppMainForm() && !FbCanClose) canClose = false;
}

void TfrmSubBrowser::EnableParentWebForm() {
  // Only the opener's window handle is used: the opener may have gone meanwhile.
  const HWND opener = FParentWebFormHd;
  // Both fields are cleared before the window check, so a second call does nothing even if the
  // opener was already gone.
  FParentWebForm = nullptr;
  FParentWebFormHd = nullptr;
  if (!opener || !::IsWindow(opener)) return;
  ::EnableWindow(opener, TRUE);
  ::EnableWindow(::GetAncestor(opener, GA_ROOT), TRUE);
}

void TfrmSubBrowser::OnClose(forms::TCloseAction& action) {
  TMainForm::OnClose(action);
  // Done before the early return below, so the opener is usable again whichever close action
  // follows.
  EnableParentWebForm();
  if (IsAppMainForm() && FCnTrayIcon) FCnTrayIcon->SetVisible(false);
  if (bDisableCaFree) {
    win::WriteLogMsgW(L"关闭窗口-非Cafree方式 执行");
    return;
  }
  if (frame_) {
    frame_->UnRegFun();
    if (Params().bInSubProc || Params().bIsPreRun) frame_->SendWindowCloseEvent();
  }
  win::WriteLogMsgW(L"关闭窗口-Cafree方式 执行");
  // caHide keeps the form object alive after the close when its session is to be kept.
  action = FKeepSession ? forms::TCloseAction::caHide : forms::TCloseAction::caFree;
}

// Each timer tick swaps the icon while bubbles are open; the first tick after the last bubble
// restores the application icon once.
void TfrmSubBrowser::TrayBlink() {
  if (!FCnTrayIcon) return;
  if (WindowServices().BubbleCnt() > 0) {
    if (!FCnTrayIcon->Visible()) FCnTrayIcon->SetVisible(true);
    bShowingEmptyIcon = !bShowingEmptyIcon;
    // The icon is looked up in the module that holds this code, which need not be the executable.
    // LoadIconW returns a shared icon, so repeated loads need no DestroyIcon.
    HICON empty = ::LoadIconW(win::ModuleOfAddress(reinterpret_cast<const void*>(&ApplicationIcon)),
                              L"emptyico");
    // If the blank icon cannot be loaded, the application icon stays in both phases.
    FCnTrayIcon->SetIcon(bShowingEmptyIcon && empty ? empty : ApplicationIcon());
  } else if (bShowingEmptyIcon) {
    bShowingEmptyIcon = false;
    FCnTrayIcon->SetIcon(ApplicationIcon());
  }
}

bool TfrmSubBrowser::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case wm::WM_FRAME_BRING_FRONT:
      BringFront(wp);
      result = 0;
      return true;
    case WM_NCACTIVATE:
      if (wp && CallerWindow()) {
        ::SendMessageW(CallerWindow(), WM_NCACTIVATE, 1, 0);
        win::WriteLogMsgW(L"WndProc WM_NCACTIVATE " + HandleText(Handle()));
      }
      return false;
    case WM_MOUSEACTIVATE:
      if (CallerWindow()) {
        // The click still reaches this window, but does not activate it and so leaves the caller
        // active.
        result = MA_NOACTIVATE;
        return true;
      }
      return false;
    case WM_MOUSEWHEEL: {
      // Wheel positions are signed screen coordinates: on a monitor left of the primary one, a low
      // word of 0xFF9C means -100, which an unsigned read would turn into 65436.
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      HWND under = ::WindowFromPoint(pt);
      wchar_t cls[64] = {};
      if (under && under != Handle()) ::GetClassNameW(under, cls, 64);
      // Windows may deliver the wheel to the focused window, so it is passed on to the Chromium
      // page under the pointer. When no other window is there, cls stays empty and nothing is
      // forwarded.
      if (std::wstring(cls) == L"Chrome_RenderWidgetHostHWND") {
        ::PostMessageW(under, msg, wp, lp);
        result = 0;
        return true;
      }
      return false;
    }
    default: return TMainForm::HandleMessage(msg, wp, lp, result);
  }
}

TfrmSubBrowser* CreateSubBrowser(corvane::TProcWebBrowserEventEx handler,
                                 const TOpenNewFormSet& record, bool asAppMainForm) {
  TfrmSubBrowser* form = asAppMainForm
                             ? forms::Application().CreateMainForm<TfrmSubBrowser>(handler, record)
                             : forms::Application().CreateForm<TfrmSubBrowser>(handler, record);
  // Runs after construction has finished, so callers receive a form already initialised from the
  // record.
  form->InitForm(record, handler);
  return form;
}

}  // namespace windows

// TFrmBaseWebCore: its window messages, window state and drag loop, command URLs, the waiting
// pop-up and closing.
#include <windows.h>

#include <optional>

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/TamberkActions.h"
#include "bridge/TamberkUrl.h"
#include "forms/Application.h"
#include "shell/Quillon.h"
#include "webcore/FrmBaseWebCore.h"
#include "webcore/RootPanel.h"
#include "webcore/WebCoreForms.h"
#include "webcore/WebCoreMessages.h"
#include "windows/FrameChrome.h"
#include "windows/MessageMemory.h"
#include "windows/WindowServices.h"

namespace webcore {
namespace {

// The zero-terminated ANSI text a message carries by address ("" for none); it may come from any
// module, so it is read only within readable memory. nullopt for an address that is not.
std::optional<std::string> TextAt(std::uintptr_t address) {
  // Address 0 counts as empty text, not as a failure: WM_WEB_EXECUTE_SCRIPT with WParam 0 runs an
  // empty script and answers kHandled.
  if (!address) return std::string();
  return windows::ReadMessageText(reinterpret_cast<const void*>(address));
}

}  // namespace

// True means the message is dealt with, false leaves it to the default handling. Cases that do not
// set result leave the caller's value in place.
bool TFrmBaseWebCore::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case kWmDragStep:
      windows::DragLoopStep(Handle(), kWmDragStep, FPreMousePos, ::GetAncestor(Handle(), GA_ROOT));
      return true;
    case WM_WEB_EXECUTE_SCRIPT: {
      const auto script = TextAt(wp);
      if (script) ExecuteScript(*script);
      result = script ? kHandled : kFailed;
      return true;
    }
    case kWmReload: OpenUrl(Furl); return true;
    case kWmLoadFailed: LoadFailed(unsigned(wp)); return true;
    case WM_WEB_CALL_RESULT: {
      const auto text = TextAt(std::uintptr_t(lp));
      // Three answers: kFailed for unreadable text, kHandled when the page took it, kScriptFailed
      // when CallJsParamFun returned false, as it does on the Internet Explorer core.
      result = !text ? kFailed : CallJsParamFun(std::int32_t(wp), *text) ? kHandled : kScriptFailed;
      return true;
    }
    case kWmGetWebId: result = LRESULT(Handle()); return true;
    case WM_WEB_SHOW: ShowHide(wp); return true;
    case kWmOpenPopup:
      if (lp == kOwnRequest) OpenWaitingPopup(wp);
      return true;
    case kWmNavigate:
      // Other LParam values are swallowed without navigating. Unreadable text is ignored too,
      // while an empty URL becomes about:blank.
      if (lp == kOwnRequest) {
        const auto url = TextAt(wp);
        if (url) SetUrl(url->empty() ? "about:blank" : *url);
      }
      return true;
    case kWmGetForm: result = reinterpret_cast<LRESULT>(this); return true;
    case kWmPostedEvent: DeliverPosted(std::uintptr_t(wp)); return true;
    case kWmStopLoad: StopLoad(); return true;
    case WM_NCHITTEST: result = HitTest(lp); return true;
    case WM_LBUTTONDOWN:
      if (!InTitleBar(lp)) return false;
      MoveByTitleBar();
      return true;
    case WM_LBUTTONDBLCLK:
      if (!InTitleBar(lp)) return false;
      TitleBarDoubleClick();
      return true;
    default: return false;
  }
}

// The default answer is taken first and a resize edge overrides it. A fixed form keeps the
// default, so its edges do not resize. The casts to short keep the sign of screen coordinates left
// of or above the primary monitor: a low word of 65526 means -10.
LRESULT TFrmBaseWebCore::HitTest(LPARAM lp) {
  const LRESULT normal = DefaultHandler(WM_NCHITTEST, 0, lp);
  if (FbFixed) return normal;
  const LRESULT edge = windows::ResizeEdgeAt(
      BoundsRect(), {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
  return edge != HTNOWHERE ? edge : normal;
}

bool TFrmBaseWebCore::InTitleBar(LPARAM clientPoint) const {
  if (!HeadBarVisible()) return false;
  // The title bar lets the form answer for its own area (its panel is transparent to the hit
  // test): the form's presses there are the title bar's.
  const RECT head = pnlHead->BoundsRect();
  const POINT p{static_cast<short>(LOWORD(clientPoint)), static_cast<short>(HIWORD(clientPoint))};
  return ::PtInRect(&head, p) != FALSE;
}

void TFrmBaseWebCore::MoveByTitleBar() {
  ::ReleaseCapture();
  ::SendMessageW(Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void TFrmBaseWebCore::TitleBarDoubleClick() {
  // Double-click maximises only while one of the two buttons shows, so a form offering neither
  // keeps its size.
  if (btnMax->Visible() || btnResize->Visible()) ToggleMaximized();
}

void TFrmBaseWebCore::ShowHide(WPARAM wp) {
  if (wp == kHideForm) {
    Hide();
    const RECT r = BoundsRect();
    const int w = r.right - r.left;
    // Parks the window wholly left of x = 0 with its size and top kept: a width of 800 gives a
    // left of -900 and a right edge at -100.
    SetBounds(-(w + 100), r.top, w, r.bottom - r.top);
    return;
  }
  Show();
  // Inside a host's window the form drops its frame line and becomes fixed, which turns off the
  // resize edges in HitTest. The page is then sized again for the new border width.
  if (isIncSubProcForm()) {
    pnlRoot->BorderWidth = 0;
    pnlRoot->Repaint();
    FbFixed = true;
    PageResized();
  }
}

void TFrmBaseWebCore::OnShow() {
  shownOnce_ = true;
  if (FormShadow) ::PostMessageW(FormShadow->Handle(), borderless::kWmResetShadow, 0, 0);
  const bool debug = DebugEnabled();
  for (auto& b : debugButtons_) b->SetVisible(debug);
}

void TFrmBaseWebCore::OnResize() {
  // A resize may arrive while the root panel does not exist, and then there is nothing to lay out.
  if (!pnlRoot) return;
  // Takes off the border that MinWindow puts on for the taskbar, once the form is no longer
  // minimised. FbIsNoBorder keeps this from repeating at each resize.
  if (!FbIsNoBorder && WindowState() != forms::TWindowState::wsMinimized) {
    SetBorderStyle(forms::TBorderStyle::bsNone);
    FbIsNoBorder = true;
  }
  Layout();
  if (FormShadow && WindowState() == forms::TWindowState::wsNormal) FormShadow->SetActive(true);
}

// The parent of a top-level window is the desktop, so any other parent means the form is embedded.
bool TFrmBaseWebCore::isIncSubProcForm() const {
  // A host may put the form into its own window with SetParent alone, without WS_CHILD.
  return Handle() && ::GetAncestor(Handle(), GA_PARENT) != ::GetDesktopWindow();
}

void TFrmBaseWebCore::ToggleMaximized() {
  SetWindowState(WindowState() == forms::TWindowState::wsMaximized
                     ? forms::TWindowState::wsNormal
                     : forms::TWindowState::wsMaximized);
}

// Acts only on an embedded form and changes the form's own state, unlike the Max command, which
// then works on the outer window.
void TFrmBaseWebCore::MaxOrNormalForm() {
  if (isIncSubProcForm()) ToggleMaximized();
}

void TFrmBaseWebCore::MinWindow() {
  // An embedded form cannot be minimised usefully by itself, so the host's root window is
  // minimised instead.
  if (isIncSubProcForm()) {
    ::ShowWindow(::GetAncestor(Handle(), GA_ROOT), SW_MINIMIZE);
    return;
  }
  if (forms::Application().MainForm() == this) {
    forms::Application().Restore();
    forms::Application().Minimize();
    return;
  }
  if (FbIsNoBorder) {
    // A border lets the taskbar show the minimised form; the shadow has nothing to follow.
    SetBorderStyle(forms::TBorderStyle::bsSizeable);
    FbIsNoBorder = false;
    if (FormShadow) FormShadow->SetActive(false);
  }
  SetWindowState(forms::TWindowState::wsMinimized);
}

void TFrmBaseWebCore::Restore() {
  if (isIncSubProcForm()) {
    ::ShowWindow(::GetAncestor(Handle(), GA_ROOT), SW_RESTORE);
    return;
  }
  SetWindowState(forms::TWindowState::wsNormal);
  if (forms::Application().MainForm() == this) forms::Application().Restore();
}

// Records the cursor as the starting point and posts the first drag step, so the caller returns
// before the window moves. HandleMessage passes the later steps to DragLoopStep.
void TFrmBaseWebCore::MoveWindow() {
  ::GetCursorPos(&FPreMousePos);
  ::PostMessageW(Handle(), kWmDragStep, WPARAM(FPreMousePos.x), LPARAM(FPreMousePos.y));
}

// Returns false only when the URL holds no command. Recognised commands return true even where
// nothing is run, as for SetParams and Dll.
bool TFrmBaseWebCore::ExecuteTamberkAction(const std::wstring& url) {
  win::WriteLogMsgW(L"Recive... :" + url);
  const bridge::TamberkAction action = bridge::ParseTamberkUrl(url);
  switch (action.command) {
    case bridge::TamberkCommand::None: return false;
    case bridge::TamberkCommand::Refresh: RefreshWeb(); break;
    case bridge::TamberkCommand::Close:
      // An embedded form leaves closing to its host and only sends the event, while a top-level
      // form closes itself.
      if (isIncSubProcForm()) {
        SendWindowCloseEvent();
      } else {
        CloseAPP();
      }
      break;
    case bridge::TamberkCommand::Min: MinWindow(); break;
    case bridge::TamberkCommand::Restore: Restore(); break;
    case bridge::TamberkCommand::Max:
      if (isIncSubProcForm()) {
        const HWND outer = ::GetAncestor(Handle(), GA_ROOT);
        ::ShowWindow(outer, ::IsZoomed(outer) ? SW_RESTORE : SW_MAXIMIZE);
      } else {
        ToggleMaximized();
      }
      break;
    case bridge::TamberkCommand::MoveWindow: MoveWindow(); break;
    case bridge::TamberkCommand::NewMsgRecive:
      win::WriteLogMsgW(L"Recive FLashCefWindow ... :" + url);
      break;
    case bridge::TamberkCommand::OpeURL: bridge::RunOpeUrl(url); break;
    case bridge::TamberkCommand::OpenApp: bridge::RunOpenApp(url); break;
    case bridge::TamberkCommand::SetParams:
    case bridge::TamberkCommand::Dll: break;
  }
  return true;
}

void TFrmBaseWebCore::OpenWaitingPopup(WPARAM asking) {
  // The message must name this very window, and each one opens a single pop-up, the oldest
  // waiting.
  if (reinterpret_cast<HWND>(asking) != Handle() || waitingPopups_.empty()) return;
  // The request leaves the queue before the form is made, so a message handled meanwhile cannot
  // open it twice. If no form can be made, the request is dropped.
  const WaitingPopup waiting = std::move(waitingPopups_.front());
  waitingPopups_.pop_front();
  const shell::ComRef<shell::TControlParamsInf>& params = waiting.params;
  TFrmBaseWebCore* popup = NewWebCoreForm(waiting.useIE);
  if (!popup) return;
  popup->SetIsPopForm(true);
  AddPopup(popup->Handle());
  popup->SetFormName("");
  popup->SetTitleCanChg(true);
  popup->SetFormStyle(this, FuserContext, false, FOnWebEventEx, params.get());
  popup->Show();
  popup->SetUrl(waiting.url);
  ::SetForegroundWindow(popup->Handle());
  if (params->Bag().Get("FullScreen") == "1")
    popup->SetWindowState(forms::TWindowState::wsMaximized);
}

void TFrmBaseWebCore::CloseAPP() {
  // Only the main form with iTaskbarICOMode 0 closes at once. Other forms get a posted WM_CLOSE,
  // with 1 in both parameters, and so close after the current call has returned.
  if (forms::Application().MainForm() != this ||
      windows::WindowServices().ControlParams().iTaskbarICOMode != 0) {
    ::PostMessageW(Handle(), WM_CLOSE, 1, 1);
  } else {
    Close();
  }
}

// Undoes what a modal or named show set up: the opener is enabled again if its window still
// exists, and the name is given up. Both fields are emptied, so a second call does nothing.
void TFrmBaseWebCore::ClearSession() {
  if (FParentWebForm) {
    if (::IsWindow(FParentWebForm)) ::EnableWindow(FParentWebForm, TRUE);
    FParentWebForm = nullptr;
  }
  if (!FFormName.empty()) {
    // The cast gives the address of the TForm base, the type in which named forms are looked up.
    if (windows::WindowServices().RemoveFormName(FFormName, static_cast<forms::TForm*>(this)))
      win::WriteLogMsgW(L"已移除" + win::AnsiToWide(FFormName));
    FFormName.clear();
  }
}

void TFrmBaseWebCore::ShowByName(const windows::NamedShow& show) {
  // Restored first, so that the window is no longer minimised when it is shown. The session, data
  // and title are in place before SetUrl starts the navigation.
  if (WindowState() == forms::TWindowState::wsMinimized) Restore();
  FKeepSession = show.keepSession;
  FFormData = show.formData;
  if (show.hasTitle) {
    SetTitle(show.title);
    // A title given by the caller is fixed, while without one the earlier title and setting stay.
    FTitleCanChg = false;
  }
  Show();
  SetUrl(show.ansiUrl);
  BringToFront();
}

// The flag is left untouched, so this handler does not veto a close. It gives the derived form its
// chance to clean up while its browser still exists.
void TFrmBaseWebCore::OnCloseQuery(bool&) { BeforeClose(); }

void TFrmBaseWebCore::OnClose(forms::TCloseAction& action) {
  // Runs before the form is freed, so that the name registry keeps no pointer to it and a modal
  // opener does not stay disabled.
  ClearSession();
  action = forms::TCloseAction::caFree;
}

}  // namespace webcore

/*
 * Runs a border-less browser window from creation to teardown. OnCreate builds the panels and
 * buttons, InitForm applies a record and makes the page frame, FirstShow creates the page control
 * and loads the URL, and OnDestroy detaches and drops the frame. A URL set before the first show
 * is only stored; afterwards SetUrl can load it at once. Button layout and the fit to a maximised
 * screen are repeated through posted messages, after the resize that caused them. The form also
 * opens further windows through the window opener and keeps a list of sub-forms under a lock.
 */
#include "windows/MainForm.h"

#include <algorithm>
#include <cstdlib>

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/HandleFields.h"
#include "forms/Application.h"
#include "forms/Seams.h"
#include "rules/QuillonText.h"
#include "shell/ScriptHost.h"
#include "windows/FrameChrome.h"
#include "windows/LoadingPageFile.h"
#include "windows/ScopedRecord.h"
#include "windows/WindowOpener.h"
#include "windows/WindowServices.h"
#include "windows/WorkbenchApp.h"

namespace windows {

namespace {

TMainForm* gFrameworkMainWindow = nullptr;
constexpr COLORREF kHeadColor = 16448250;

std::wstring FormId(const void* p) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(p)); }

void Log(const std::wstring& text) { win::WriteLogMsgW(text); }

rules::TControlParams& Params() { return WindowServices().ControlParams(); }

std::wstring LocalTimeStamp() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  wchar_t buf[32];
  // Fixed widths make 17 digits (4 + 5 x 2 + 3), which fit the buffer with their terminator and
  // sort by time.
  swprintf(buf, 32, L"%04u%02u%02u%02u%02u%02u%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
           t.wSecond, t.wMilliseconds);
  return buf;
}

}  // namespace

TMainForm* FrameworkMainWindow() { return gFrameworkMainWindow; }
void SetFrameworkMainWindow(TMainForm* form) { gFrameworkMainWindow = form; }

bool IsLiveForm(const TMainForm* form) { return forms::Application().Exists(form); }

TMainForm::TMainForm() : TForm(L"TMainForm"), FOpenFormSet(EmptyOpenNewFormSet()) {
  SetBorderStyle(forms::TBorderStyle::bsNone);
}

TMainForm::TMainForm(std::wstring className, corvane::TProcWebBrowserEventEx handler,
                     const TOpenNewFormSet& record)
    : TForm(std::move(className)), FOpenFormSet(record), FOnWebEventEx(handler) {
  SetBorderStyle(forms::TBorderStyle::bsNone);
}

TMainForm::~TMainForm() {
  // Only the registered window clears the pointer; the end of another form leaves it alone.
  if (gFrameworkMainWindow == this) gFrameworkMainWindow = nullptr;
}

void TMainForm::CreateParams(forms::TCreateParams& params) {
  TForm::CreateParams(params);
  // InitForm keeps the size it finds when it takes none from the record, so a new window starts
  // from this one.
  params.Bounds = {0, 0, 800, 600};
}

void TMainForm::OnCreate() {
  Log(L"创建窗口：" + FormId(this));
  iTestCloseCnt = Params().Browser.AutoTestCnt;
  // showUrlInNewForm compares its caller's thread with this one to decide whether the request must
  // be sent across.
  FCurrentThreadID = ::GetCurrentThreadId();
  FPreBringFrontTime = ::GetTickCount();
  // Application activation: the active browser window brings the host's main window along.
  FAppActivateHook = forms::Application().OnActivate.Add([this] {
    const DWORD now = ::GetTickCount();
    // Raises the main window at most once in 500 ms, counted from creation too. The unsigned
    // subtraction survives the wrap of the tick count: 0x64 - 0xFFFFFF9C is 200.
    if (::GetActiveWindow() != Handle() || now - FPreBringFrontTime <= 500) return;
    FPreBringFrontTime = now;
    SetMainFormToFront();
  });
  FCreatedHandle = Handle();
  SetCaption(Params().sGlobalTitle);
  forms::Application().SetTitle(Params().sGlobalTitle);
  // Stores the window handle as decimal text in a profile file of the module's folder. The section
  // is the class name, so a later window of the same class overwrites the entry.
  if (Params().gUserTamberkClassRoom) {
    const std::wstring cfg =
        win::GetModuleDir() + rules::RunningInstanceFileName(Params().gsFrameCode);
    ::WritePrivateProfileStringW(
        ClassName().c_str(), Params().gUseMutex ? L"MutexHandle" : L"Handle",
        std::to_wstring(reinterpret_cast<std::uintptr_t>(Handle())).c_str(), cfg.c_str());
  }

  pnl_Container = std::make_unique<forms::TPanel>(Handle());
  pnl_Container->HitTransparent = true;
  pnl_Container->SetAlign(forms::TAlign::alClient);
  pnlHead = std::make_unique<forms::TPanel>(pnl_Container->Handle());
  pnlHead->HitTransparent = true;
  pnlHead->Bevel = false;
  pnlHead->SetColor(kHeadColor);
  pnlHead->SetBounds(0, 0, 100, kHeadHeight);
  pnlHead->SetAlign(forms::TAlign::alTop);
  lblTitle = std::make_unique<forms::TLabel>(pnlHead->Handle());
  lblTitle->OnMouseDown = [this](int, int) { MoveWindow(); };
  lblTitle->OnDblClick = [this] {
    // Where the button set hides both maximise and restore, a double click must not maximise the
    // window either.
    if (!btnMax->Visible() && !btnResize->Visible()) return;
    SetWindowState(WindowState() == forms::TWindowState::wsMaximized
                       ? forms::TWindowState::wsNormal
                       : forms::TWindowState::wsMaximized);
  };
  auto button = [this](const wchar_t* text) {
    auto b = std::make_unique<forms::TFlatButton>(pnlHead->Handle());
    b->SetText(text);
    b->SetBounds(0, 3, kButtonSize, kButtonSize);
    return b;
  };
  btnClose = button(L"×");
  btnResize = button(L"❐");
  btnMax = button(L"□");
  btnMin = button(L"_");
  btnResize->SetVisible(false);
  btnClose->OnClick = [this] { CloseButtonClick(); };
  btnMax->OnClick = [this] { SetWindowState(forms::TWindowState::wsMaximized); };
  btnResize->OnClick = [this] { SetWindowState(forms::TWindowState::wsNormal); };
  btnMin->OnClick = [this] { MinWindow(); };
  tmrAutoClose.SetInterval(3000);
}

// Needs the panels OnCreate made. The state of an earlier use is reset first and the record's
// values are applied after it; an existing page frame is kept, not made anew.
void TMainForm::InitForm(const TOpenNewFormSet& record, corvane::TProcWebBrowserEventEx handler) {
  FbIsNoBorder = true;
  FbIsShowdownActive = false;
  FbCanPreLoad = false;
  FOpenFormSet = record;
  FCreatedHandle = nullptr;
  FTitleCanChg = true;
  iTagIdx = 0;
  FFormShowed = false;
  shownOnScreen_ = false;
  FFormName.clear();
  FCurShowedUrl.clear();
  iSubFormCnt = 0;
  // An earlier record may have hidden the title bar; it is hidden again below if this one asks for
  // that.
  pnlHead->SetVisible(true);
  SetWindowState(forms::TWindowState::wsNormal);
  FormShadow.reset();
  IModalAppContext.reset();
  FRunMode = static_cast<TWebRunMode>(record.RunMode);
  FOnWebEventEx = handler;
  FuserContext = nullptr;
  FbCanClose = true;
  FSubFormParams.reset();
  FbFixed = false;
  FOnSubWebEventEx = {};
  FbIsMainForm = false;
  FUseIE = record.bUseIE != 0;
  FbSelfIsPopoutForm = false;
  sCallerExePath.clear();

  if (Params().FormParam.bHideBoard) pnl_Container->Bevel = false;
  FbFixed = record.bFixed != 0;
  if (record.bHideHeadBar) pnlHead->SetVisible(false);
  // Comes after the record, the engine choice and the handler are stored, because getCurrentCef
  // copies them into the options of the frame it makes.
  getCurrentCef(true);
  ApplyFrameStyle("");
  SetCaption(Params().sGlobalTitle);

  // The window is placed once: every move of a window costs a round trip to the window system
  // and the layout of its panels.
  const RECT r = BoundsRect();
  int w = r.right - r.left, h = r.bottom - r.top;
  // The record's size counts only for a window shown at once. One prepared hidden keeps its
  // present size, which is saved below.
  if (record.bNeedShow) {
    if (record.iWidth > 0) w = record.iWidth;
    if (record.iHeight > 0) h = record.iHeight;
  }
  const RECT work = forms::ScreenWorkArea();
  int left = work.left + (work.right - work.left - w) / 2;
  int top = work.top + (work.bottom - work.top - h) / 2;
  if (FRunMode == RMAsPopBubble) {
    // The inset is 4 to 8 pixels (rand() % 5 gives 0 to 4) from the lower right corner of the work
    // area, so several bubbles may lie slightly apart.
    const int inset = 4 + std::rand() % 5;
    left = work.right - w - inset;
    top = work.bottom - h - inset;
  }
  if (record.bNeedShow) {
    SetBounds(left, top, w, h);
  } else {
    // Saved before the window shrinks, because LayoutFrame then takes the page's size from these
    // bounds. An 800 wide window is parked at x = -900.
    SaveBoundRect(left, top, h, w);
    SetBounds(-(w + 100), top, 0, 0);
  }
  LayoutFrame();
  // A window made to be shown later stays hidden (a visible one, even off screen and 0 x 0, has a
  // taskbar button before its page is ready) but is prepared as at its first show: its page
  // browser is made, its URL loaded and its drop shadow made. Message 2039 shows it; its place
  // in front waits for that.
  if (record.bNeedShow) {
    Show();
  } else {
    FirstShow();
  }
}

void TMainForm::ApplyFrameStyle(const std::string& frameCode) {
  std::wstring code = win::AnsiToWide(frameCode);
  // The code comes from the argument, else from the shared parameters, else it is "A01". The
  // result is written back, so later windows that name no code get the same one.
  if (code.empty()) code = Params().gsFrameCode;
  if (code.empty()) code = L"A01";
  Params().gsFrameCode = code;
  if (pnlHead) pnlHead->SetColor(RGB(255, 255, 255));
}

// Takes height before width. Nothing moves on screen: the bounds are only remembered for
// LayoutFrame.
void TMainForm::SaveBoundRect(int left, int top, int height, int width) {
  FSaveRect = {left, top, left + width, top + height};
  LayoutFrame();
}

bool TMainForm::HeadBarVisible() const { return pnlHead && pnlHead->Visible(); }

void TMainForm::LayoutFrame() {
  if (!frame_ || !frame_->Handle() || !pnl_Container) return;
  RECT rc;
  ::GetClientRect(pnl_Container->Handle(), &rc);
  // A parked window has a client width of 0, so its page is laid out at the saved size. Saved
  // bounds of 1024 x 768 with a title bar give the page 1024 x 744, below the 24 pixels of the
  // bar.
  if (rc.right == 0 && FSaveRect.right != FSaveRect.left) {
    rc = {0, 0, FSaveRect.right - FSaveRect.left, FSaveRect.bottom - FSaveRect.top};
  }
  const int top = HeadBarVisible() ? kHeadHeight : 0;
  ::SetWindowPos(frame_->Handle(), nullptr, 0, top, rc.right, std::max<LONG>(0, rc.bottom - top),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainForm::SetTitle(const std::wstring& title) {
  // While the flag is off, the title stays as it is, as after a named show that brought its own
  // title.
  if (FTitleCanChg) lblTitle->SetText(title);
}

std::wstring TMainForm::Title() const { return lblTitle->Text(); }

void TMainForm::SetMinSize(int width, int height) {
  FMinWidth = width;
  FMinHeight = height;
}

bool TMainForm::IsAppMainForm() const { return forms::Application().MainForm() == this; }

void TMainForm::SetUrl(const std::string& ansiUrl) {
  FUrl = ansiUrl;
  // Before the first show there may be no page control yet; FirstShow loads the stored URL.
  if (FFormShowed) ShowUrl(ansiUrl);
}

void TMainForm::ShowUrl(const std::string& url) {
  // With keep-session 0 or 2, the address already shown is not loaded again. Other values load it
  // even when it is unchanged.
  const bool load = (FKeepSession == 0 || FKeepSession == 2) ? url != FCurShowedUrl : true;
  if (!load) return;
  FCurShowedUrl = url;
  win::WriteLogMsg("FUrl=" + url);
  if (url.empty()) return;
  if (!frame_) {
    Log(L" ERROR cefWeb = nil");
    return;
  }
  // The cache permission has to reach the frame before the load that it governs.
  frame_->SetCanPreLoad(FbCanPreLoad);
  frame_->LoadUrl(url);
}

// Makes at most one frame and then keeps returning it. The answer can be null when bAutoCreate is
// false or the container does not exist yet, so callers check it.
IBrowserFrame* TMainForm::getCurrentCef(bool bAutoCreate) {
  if (!frame_ && bAutoCreate && pnl_Container) {
    BrowserFrameOptions o;
    o.Form = this;
    o.Parent = pnl_Container->Handle();
    o.UseIE = FUseIE;
    o.HideToolBar = FOpenFormSet.bHideToolBar != 0;
    o.Name = "NewWeb_" + std::to_string(iTagIdx++);
    o.Handler = FOnWebEventEx;
    frame_ = CreateBrowserFrame(o);
    FbIsCreatedCef = frame_ != nullptr;
    LayoutFrame();
  }
  return frame_.get();
}

void TMainForm::OnShow() {
  shownOnScreen_ = true;
  FirstShow();
}

void TMainForm::ShowShadow() {
  // Caller-bound windows, bubbles and the framework main window get no shadow. One made earlier is
  // reused, and it is not activated for the workbench's tab main form.
  if (!IsCallerBound() && !IsPopBubble() && this != FrameworkMainWindow() && !FormShadow) {
    FormShadow = std::make_unique<borderless::TFormShadow>();
    FormShadow->SetParentForm(Handle());
  }
  if (FormShadow && !Workbench().IsTabMainForm(this)) {
    FormShadow->SetActive(true);
    FbIsShowdownActive = true;
  }
}

// Runs once after InitForm, either called from there for a window prepared hidden or from OnShow.
// The flag is set on entry, so a show that arrives while the caller is being asked returns at
// once.
void TMainForm::FirstShow() {
  if (FFormShowed) return;
  FFormShowed = true;
  if (FOpenFormSet.CallerHd) {
    DWORD_PTR answer = 0;
    const HWND caller = win::WindowFromField(FOpenFormSet.CallerHd);
    const WPARAM self = reinterpret_cast<WPARAM>(Handle());
    // A caller that does not answer holds this window up for at most 3 seconds, and a hung one is
    // given up. Only the answer 1 marks the window as a pop-out.
    if (::SendMessageTimeoutW(caller, wm::WM_FRAME_POPOUT_QUERY, self, LPARAM(self),
                              SMTO_ABORTIFHUNG, 3000, &answer) &&
        answer == 1) {
      FbSelfIsPopoutForm = true;
    }
  }
  LayoutButtons();
  ::PostMessageW(Handle(), wm::WM_FRAME_LAYOUT_BUTTONS, reinterpret_cast<WPARAM>(Handle()), 1);
  if (Workbench().IsTabMainForm(this)) {
    SetWindowState(forms::TWindowState::wsNormal);
    pnl_Container->Bevel = false;
  }
  // Also for a window prepared hidden: a drop shadow made only once its window is on screen
  // would lie over the windows shown meanwhile (under Wine, whose X11 driver never lowers a
  // window: a window made late stays above all others on the screen).
  ShowShadow();
  if (frame_) {
    Log(L" TMainForm.FormShow createCefBrowser");
    // The page control is made before ShowUrl below hands the frame a URL.
    frame_->CreateBrowser();
  } else {
    Log(L"ERR TMainForm.FormShow not Create");
  }
  // A URL from the parameters takes precedence over the one set on the form.
  ShowUrl(FParamsUrl.empty() ? FUrl : FParamsUrl);
  OnResize();
}

void TMainForm::LayoutButtons() {
  if (!pnlHead) return;
  LayoutCaptionButtons(*pnlHead, {*btnClose, *btnResize, *btnMax, *btnMin, *lblTitle},
                       FOpenFormSet.bHideActionButton,
                       WindowState() == forms::TWindowState::wsMaximized);
}

void TMainForm::OnResize() {
  // WmMaximize sets this flag around its own SetBounds calls. Without the test each of them would
  // post WM_FRAME_MAXIMIZE again, and the fitting would never come to rest.
  if (FInMaximizeFit || !pnlHead) return;
  // MinWindow gives the window a sizeable border for the time it is minimised. The first resize
  // into another state removes it and wakes the shadow, if that was active before.
  if (!FbIsNoBorder && WindowState() != forms::TWindowState::wsMinimized &&
      this != FrameworkMainWindow()) {
    SetBorderStyle(forms::TBorderStyle::bsNone);
    FbIsNoBorder = true;
    if (FormShadow && FbIsShowdownActive) {
      FormShadow->SetActive(true);
      ::PostMessageW(FormShadow->Handle(), borderless::kWmResetShadow, 0, 0);
    }
  }
  LayoutFrame();
  ::PostMessageW(Handle(), wm::WM_FRAME_LAYOUT_BUTTONS, reinterpret_cast<WPARAM>(Handle()), 1);
  if (WindowState() == forms::TWindowState::wsMaximized) {
    ::PostMessageW(Handle(), wm::WM_FRAME_MAXIMIZE, reinterpret_cast<WPARAM>(Handle()), 1);
  } else {
    ::PostMessageW(Handle(), wm::kWmFrameResized, 0, 0);
  }
}

// With a title bar the fit takes two passes of different width: on a work area 1920 wide, pass 1
// sets 1921 and posts pass 2, which sets 1919. The second pass is therefore a real size change.
// Without a title bar one exact fit is enough.
void TMainForm::WmMaximize(LPARAM lp) {
  const RECT work = forms::ScreenWorkArea();
  FInMaximizeFit = true;
  if (HeadBarVisible()) {
    if (lp == 1) {
      SetBounds(work.left, work.top, work.right - work.left + 1, work.bottom - work.top);
      pnlHead->SetBounds(0, 0, Width() - 2, kHeadHeight);
      ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
      forms::Application().ProcessMessages();
      ::PostMessageW(Handle(), wm::WM_FRAME_MAXIMIZE, reinterpret_cast<WPARAM>(Handle()), 2);
    } else if (lp == 2) {
      SetBounds(work.left, work.top, work.right - work.left - 1, work.bottom - work.top);
      pnlHead->SetBounds(0, 0, Width() + 2, kHeadHeight);
      ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
  } else {
    SetBounds(work.left, work.top, work.right - work.left, work.bottom - work.top);
  }
  // Cleared before LayoutFrame, so that later resizes are handled normally again.
  FInMaximizeFit = false;
  LayoutFrame();
}

void TMainForm::MinWindow() {
  if (IsCallerBound()) return;
  // The main window is minimised through the application object, not on its own.
  if (FbIsMainForm) {
    forms::Application().Restore();
    forms::Application().Minimize();
    return;
  }
  if (FbIsNoBorder) {
    SetBorderStyle(forms::TBorderStyle::bsSizeable);
    // Read before the shadow is switched off, because OnResize relies on it to bring the shadow
    // back.
    FbIsShowdownActive = FormShadow && FormShadow->Active();
    if (FormShadow) FormShadow->SetActive(false);
  }
  // Cleared only after the border change: a resize caused by SetBorderStyle would otherwise make
  // OnResize take the border away at once.
  FbIsNoBorder = false;
  SetWindowState(forms::TWindowState::wsMinimized);
}

void TMainForm::Restore() {
  if (IsCallerBound()) return;
  SetWindowState(forms::TWindowState::wsNormal);
  if (FbIsMainForm) forms::Application().Restore();
}

void TMainForm::ShowByName(const NamedShow& show) {
  if (WindowState() == forms::TWindowState::wsMinimized) Restore();
  // Set before the URL, because ShowUrl decides by it whether an unchanged address is loaded
  // again.
  SetKeepSession(show.keepSession);
  SetUrl(show.ansiUrl);
  SetFormData(show.formData);
  if (show.hasTitle) {
    SetTitle(show.title);
    // Locked after SetTitle, which does nothing while the flag is off.
    SetTitleCanChg(false);
  }
  Show();
  BringToFront();
}

// Remembers where the drag began and posts the first step, so the mouse-down handler returns
// before the drag loop starts. DragLoopStep compares the cursor with this point.
void TMainForm::MoveWindow() {
  ::GetCursorPos(&FPreMousePos);
  ::PostMessageW(Handle(), wm::WM_FRAME_DRAG_MOVE, WPARAM(FPreMousePos.x), LPARAM(FPreMousePos.y));
}

void TMainForm::WmDragMove() {
  DragLoopStep(Handle(), wm::WM_FRAME_DRAG_MOVE, FPreMousePos, Handle());
}

LRESULT TMainForm::NcHitTest(LPARAM lp) {
  const LRESULT normal = DefaultHandler(WM_NCHITTEST, 0, lp);
  if (FbFixed) return normal;
  // The halves of lp are signed screen coordinates. On a monitor left of the primary one 0xFF9C
  // stands for -100, which the cast to short preserves.
  const LRESULT edge =
      ResizeEdgeAt(BoundsRect(), {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
  return edge != HTNOWHERE ? edge : normal;
}

void TMainForm::OnActivate() {
  Log(L"TMainForm.FormActivate " + FormId(Handle()));
  const DWORD now = ::GetTickCount();
  // Passes the focus on at most once in 600 ms, however often the window is activated.
  if (frame_ && now - FPreFocusTime >= 600) {
    FPreFocusTime = now;
    frame_->Focus();
  }
}

// The form's own iOpenStat, not the one in the record, decides between a new window and loading in
// this one; other values answer false. On success `out` receives the form that shows the URL.
bool TMainForm::showUrlInNewForm(const std::string& ansiUrl, const TOpenNewFormSet& record,
                                 corvane::TProcWebBrowserEventEx handler, TMainForm** out) {
  if (out) *out = nullptr;
  if (::GetCurrentThreadId() != FCurrentThreadID) {
    // The window's own thread does the work; the addresses stay valid while it is sent.
    ScopedRecord url(ansiUrl.c_str(), ansiUrl.size() + 1);
    ScopedRecord rec(&record, sizeof record);
    const LRESULT r = ::SendMessageW(Handle(), wm::WM_FRAME_SHOW_URL_IN_NEW_FORM,
                                     reinterpret_cast<WPARAM>(ansiUrl.c_str()),
                                     reinterpret_cast<LPARAM>(&record));
    // Both values mean failure; any other answer is the address of the form.
    if (r == wm::kFailed || r == 0) return false;
    if (out) *out = reinterpret_cast<TMainForm*>(r);
    return true;
  }
  switch (FOpenFormSet.iOpenStat) {
    case rules::OSNewWindow: {
      TMainForm* form = nullptr;
      // With stored sub-form parameters the new window is built from those options, and the record
      // decides only whether it stays visible.
      if (FSubFormParams.get()) {
        form = WindowOpener().OpenWebCoreForm(nullptr, FuserContext, false, ansiUrl, handler,
                                              FSubFormParams.get());
        if (!form) return false;
        form->SetRunMode(RMAsAppForm);
        form->Show();
        if (!record.bNeedShow) form->Hide();
        if (form->Visible() && Params().FormParam.SubFormFullScreen) {
          form->SetWindowState(forms::TWindowState::wsMaximized);
        }
      } else {
        form = WindowOpener().OpenBrowserWindow(handler, record, false);
        form->SetPopout(FbSelfIsPopoutForm);
        if (Params().bIsPreRun) form->SetRunMode(RMMutiProcInc);
        form->SetUrl(ansiUrl);
        if (Params().gUserTamberkClassRoom) {
          const std::wstring page = SaveLoadingPage(win::GetModuleDir(), ansiUrl, LocalTimeStamp());
          // Replaces the target set above with the saved loading page, which carries the target
          // itself. If no page could be saved, the window goes straight to the target.
          if (!page.empty()) form->SetUrl(win::WideToAnsi(page));
        }
        form->SetCaption(Params().sGlobalTitle);
        form->Show();
        if (!record.bNeedShow) form->Hide();
        if (Params().bIsPreRun && record.CallerHd) {
          // Parks the window at full screen size beyond the left edge: a screen 1920 wide gives x
          // = -2020.
          const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
          form->SetBounds(-(cx + 100), 0, cx, cy);
        }
        form->ApplyFrameStyle("");
      }
      if (out) *out = form;
      return true;
    }
    case rules::OSInTAB:
      SetUrl(ansiUrl);
      if (out) *out = this;
      return true;
    default: return false;
  }
}

bool TMainForm::showUrlInNewFormForIE(ie::IIeBrowser** page, const TOpenNewFormSet& record,
                                      TMainForm** out) {
  if (page) *page = nullptr;
  if (out) *out = nullptr;
  if (::GetCurrentThreadId() != FCurrentThreadID) {
    // The control's page object belongs to the window's thread: only the window is answered.
    return showUrlInNewForm("about:blank", record, FOnWebEventEx, out);
  }
  TMainForm* form = nullptr;
  switch (FOpenFormSet.iOpenStat) {
    case rules::OSNewWindow:
      // A pop-out's events go where the opening frame asked (a sub-window's handler).
      form = WindowOpener().OpenBrowserWindow(
          FOnSubWebEventEx.Code ? FOnSubWebEventEx : FOnWebEventEx, record, false);
      form->SetPopout(FbSelfIsPopoutForm);
      if (IBrowserFrame* frame = form->getCurrentCef(true)) {
        // The control is created before it is asked for, so that IeBrowser has one to return.
        frame->CreateBrowser();
        if (page) *page = frame->IeBrowser();
      }
      if (record.bNeedShow) {
        form->Show();
      } else {
        form->Hide();
      }
      break;
    case rules::OSInTAB:
      SetUrl("");
      form = this;
      if (IBrowserFrame* frame = getCurrentCef(true)) {
        if (page) *page = frame->IeBrowser();
      }
      break;
    default: return false;
  }
  if (out) *out = form;
  return true;
}

// Opens a new window whatever this form's own open mode is. showUrlInNewForm reads the mode from
// FOpenFormSet, so the record is rewritten for the call and put back afterwards.
TMainForm* TMainForm::ForceOpenNewForm(HWND caller, bool bNeedShow,
                                       corvane::TProcWebBrowserEventEx handler, bool bUseIE,
                                       bool bHidePageControl, bool bHideHeadBar,
                                       bool bHideStatusBar, bool bHideToolBar, bool bHideBoard,
                                       const std::string& ansiUrl, std::uint32_t bHideActionButton,
                                       std::uint8_t bHideWebBoarder) {
  // Set before the copy is taken, so this value outlasts the restore below.
  FOpenFormSet.bNeedShow = bNeedShow;
  const TOpenNewFormSet saved = FOpenFormSet;
  FOpenFormSet.iOpenStat = rules::OSNewWindow;
  FOpenFormSet.bHidePageControl = bHidePageControl;
  FOpenFormSet.bHideHeadBar = bHideHeadBar;
  FOpenFormSet.bHideStatusBar = bHideStatusBar;
  FOpenFormSet.bHideToolBar = bHideToolBar;
  FOpenFormSet.bHideBoard = bHideBoard;
  FOpenFormSet.bHideActionButton = bHideActionButton;
  FOpenFormSet.CallerHd = win::HandleField(caller);
  FOpenFormSet.bHideWebBoarder = bHideWebBoarder;
  FOpenFormSet.bUseIE = bUseIE;
  TMainForm* form = nullptr;
  // Passed as a copy, so changes to the member during the call cannot alter the request.
  const TOpenNewFormSet request = FOpenFormSet;
  showUrlInNewForm(ansiUrl, request, handler, &form);
  FOpenFormSet = saved;
  if (form) {
    // The window was built with the requested settings; these changes affect later uses of its
    // record. LayoutButtons reads bHideActionButton each time, so 0 brings back the full button
    // set at the next layout.
    TOpenNewFormSet& r = form->MutableOpenFormSet();
    r.iOpenStat = saved.iOpenStat;
    if (r.bHideHeadBar) r.bHidePageControl = 0;
    r.bHideToolBar = bHideToolBar;
    r.bHideBoard = 0;
    r.bHideActionButton = 0;
  }
  return form;
}

// True means that the window `webId` took the script within 30 seconds. Otherwise the script goes
// to this form's own frame and the answer is false, so false does not mean that nothing ran.
bool TMainForm::ExecuteScript(HWND webId, const std::string& ansiScript) {
  win::WriteLogMsg("Fscript=" + ansiScript);
  if (ansiScript.empty()) return false;
  // The length includes the terminating zero.
  ScopedRecord script(ansiScript.c_str(), ansiScript.size() + 1);
  DWORD_PTR answer = 0;
  if (webId &&
      ::SendMessageTimeoutW(webId, wm::WM_WEB_EXECUTE_SCRIPT,
                            reinterpret_cast<WPARAM>(ansiScript.c_str()), 1, SMTO_ABORTIFHUNG,
                            30000, &answer) &&
      answer == wm::kHandled) {
    return true;
  }
  if (IBrowserFrame* frame = getCurrentCef(true)) {
    frame->ExecuteScript(ansiScript);
  } else {
    Log(L"x1 ERROR cefWeb = nil");
  }
  return false;
}

std::string TMainForm::RunScript(const std::string& script) {
  auto manager = shell::CreateScriptManager(this);
  manager->SetScript({script});
  const bool compiled = manager->Compile();
  if (compiled && manager->Execute()) return {};
  const std::string messages = manager->sMessage();
  win::WriteLogMsg(
      win::WideToAnsi(compiled ? L"RunScript 执行脚本异常：" : L"RunScript 编译脚本异常：") +
      messages + " -> " + script);
  // An empty answer means success, so a failure without any message text is reported as "error".
  return messages.empty() ? std::string("error") : messages;
}

void TMainForm::SetAutoCloseTime(UINT iDelay) {
  // Counts the bubble even when iDelay is 0; OnClose takes it off again. The application's main
  // form gets its timer started at 500 ms, provided it is a TMainForm.
  if (IsPopBubble()) {
    WindowServices().AddBubbleCnt();
    if (auto* main = dynamic_cast<TMainForm*>(forms::Application().MainForm())) {
      main->tmrAutoClose.SetInterval(500);
      main->tmrAutoClose.SetEnabled(true);
    }
  }
  if (iDelay == 0) return;
  tmrAutoClose.OnTimer = [this] {
    // While the user has this window active, closing is put off for another 3 seconds.
    if (::GetActiveWindow() == Handle()) {
      tmrAutoClose.SetInterval(3000);
      return;
    }
    // Permission is given before the posted WM_CLOSE can arrive.
    FbCanClose = true;
    ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
    tmrAutoClose.SetEnabled(false);
  };
  tmrAutoClose.SetInterval(iDelay);
  tmrAutoClose.SetEnabled(true);
}

// The list and the counter change together under the lock. The decision to end the process is made
// there too but carried out after the lock is released.
void TMainForm::OnSubFormLive(bool created, TMainForm* form) {
  bool endProcess = false;
  {
    std::lock_guard<win::CriticalSection> guard(csObj);
    const auto key = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(form));
    if (created) {
      ++iSubFormCnt;
      lstForms.Insert(key, form);
    } else {
      if (form->Handle()) ::RemovePropW(form->Handle(), L"PreGetedHdBuf");
      --iSubFormCnt;
      lstForms.Delete(key);
    }
    // After an insert the count is at least 1, so only the removal of the last sub-form can end
    // the process, and then only outside pre-run with no process listed.
    endProcess = !Params().bIsPreRun && lstForms.Count() == 0 && lstProcList.empty();
  }
  if (endProcess) forms::EndProcessNow(static_cast<UINT>(-1));
}

// No value means that the window is not a registered sub-form; an empty path means that it is one
// without a caller path.
std::optional<std::wstring> TMainForm::SubFormCallerExePath(HWND hwnd) {
  std::lock_guard<win::CriticalSection> guard(csObj);
  for (int i = 0; i < lstForms.Count(); ++i) {
    auto* f = static_cast<TMainForm*>(lstForms.GetItems(i)->Data);
    if (f->Handle() == hwnd) return f->CallerExePath();
  }
  return std::nullopt;
}

std::wstring NativeRootFolderOf(HWND pageHost) {
  TMainForm* main = FrameworkMainWindow();
  if (!main || !pageHost) return {};
  std::optional<std::wstring> folder;
  // The root window found earlier is remembered as a property of the page host. If that window is
  // no longer registered, the lookup gives no value and the root is determined afresh.
  if (HANDLE remembered = ::GetPropW(pageHost, L"PreGetedHdBuf")) {
    folder = main->SubFormCallerExePath(static_cast<HWND>(remembered));
  }
  if (!folder) {
    const HWND root = ::GetAncestor(pageHost, GA_ROOT);
    folder = main->SubFormCallerExePath(root);
    if (folder) ::SetPropW(pageHost, L"PreGetedHdBuf", root);
  }
  return folder.value_or(std::wstring());
}

int TMainForm::SubFormCount() {
  std::lock_guard<win::CriticalSection> guard(csObj);
  return lstForms.Count();
}

bool TMainForm::IsRegisteredSubForm(TMainForm* form) {
  std::lock_guard<win::CriticalSection> guard(csObj);
  return lstForms.Search(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(form)));
}

void TMainForm::CloseButtonClick() {
  // Saved before Close, because closing the application's main form ends the process in OnClose.
  if (IsAppMainForm()) WindowServices().SaveOfflineCache();
  FbCanClose = true;
  Close();
}

// Leaves the answer as it was passed in; FbCanClose is not consulted here.
void TMainForm::OnCloseQuery(bool&) {}

void TMainForm::OnClose(forms::TCloseAction&) {
  FiCloseTime = ::GetTickCount();
  if (IsAppMainForm()) {
    // Cookies are saved before the process ends. The window disappears at once, and messages are
    // still handled for 500 ms.
    WindowServices().SaveCookies();
    Hide();
    forms::Application().ProcessMessagesFor(500);
    forms::EndProcessNow(static_cast<UINT>(-1));
    return;
  }
  WindowServices().SaveCookies();
  if (IsPopBubble()) WindowServices().DecBubbleCnt();
}

void TMainForm::OnDestroy() {
  // The hook captured this form, so it has to go before the form does.
  forms::Application().OnActivate.Remove(FAppActivateHook);
  if (frame_) {
    // The page control is detached while the form's window still exists; the frame itself is
    // dropped at the end.
    frame_->Detach();
    Log(L"TfrmSubBrowser.Destroy CEFCore移除!");
  }
  const std::wstring line =
      L"释放" + ClassName() + L"：[" + FormId(this) + L"]" + win::AnsiToWide(FUrl);
  Log(line);
  // Passed as TForm*, because RemoveFormName compares bare addresses and a pointer to another base
  // could differ.
  if (!FFormName.empty() &&
      WindowServices().RemoveFormName(FFormName, static_cast<forms::TForm*>(this)))
    Log(L"已移除" + win::AnsiToWide(FFormName));
  Log(line + L"] END");
  frame_.reset();
}

bool TMainForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  return HandleProtocolMessage(msg, wp, lp, result);
}

}  // namespace windows

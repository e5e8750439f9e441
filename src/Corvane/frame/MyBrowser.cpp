// TMyBrowser: creation and destruction, its window and messages, the page controls and
// navigation.
#include "frame/MyBrowser.h"

#include <ole2.h>

#include <mutex>

#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/MemberWindowProc.h"
#include "Win/MessagePump.h"
#include "Win/WindowClasses.h"
#include "bridge/CallBack.h"
#include "bridge/FrameText.h"
#include "bridge/RegisteredFunctions.h"
#include "cache/LoadState.h"
#include "corvane/HostMessages.h"
#include "forms/Application.h"
#include "forms/Seams.h"
#include "frame/DebugShortcut.h"
#include "frame/DebugWindow.h"
#include "frame/InstanceMgnt.h"
#include "shell/FrameMessages.h"
#include "shell/Quillon.h"
#include "windows/MainForm.h"
#include "windows/MessageMemory.h"
#include "windows/SubBrowser.h"
#include "windows/WindowServices.h"
#include "engine/EngineObjects.h"

namespace frame {
namespace {

// Two loads of one URL closer than this are one load.
constexpr DWORD kSameUrlInterval = 500;
constexpr int kProgressHeight = 16;

std::wstring Address(const void* p) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(p)); }

// On the module's own instance, unregistered when the module ends (Win/WindowClasses.h).
void RegisterFrameClass(WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = shell::kFrameWindowClass;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpfnWndProc = proc;
  win::WindowClasses::Instance().Register(wc);
}

rules::TControlParams& Params() { return windows::WindowServices().ControlParams(); }

}  // namespace

std::unique_ptr<windows::IBrowserFrame> CreateMyBrowser(
    const windows::BrowserFrameOptions& options) {
  return std::make_unique<TMyBrowser>(options);
}

TMyBrowser::TMyBrowser(const windows::BrowserFrameOptions& options)
    : FFormSet(windows::EmptyOpenNewFormSet()),
      FTheRootForm(options.Form),
      FOnWebEventEx(options.Handler),
      router_(*this),
      FUseIE(options.UseIE) {
  RegisterFrameClass(&win::MemberWindowProc<&TMyBrowser::HandleMessage, "TMyBrowser.WndProc">);
  hwnd_ =
      ::CreateWindowExW(0, shell::kFrameWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                        0, 0, 0, 0, options.Parent, nullptr, win::ThisModuleInstance(), nullptr);
  // A throw here skips the destructor. That leaves nothing behind in the frame lists or the
  // shortcut's hook count, because the frame is entered in them only further down.
  if (!hwnd_) throw forms::EWindowCreateError("TMyBrowser");
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  pnlArea = std::make_unique<forms::TPanel>(hwnd_);
  pnlArea->Bevel = false;
  pnlArea->SetColor(RGB(255, 255, 255));
  pnlProgress = std::make_unique<forms::TPanel>(hwnd_);
  pnlProgress->SetVisible(false);
  // Set ten seconds back, well past kSameUrlInterval, so the first OpenUrl is not taken for a
  // repeat. Unsigned arithmetic keeps this right just after system start: at tick 4000 the value
  // wraps to 4294961296, and 4000 minus that is 10000 again.
  FpreLoadTime = ::GetTickCount() - 10000;
  FPSScriptMgnt = shell::CreateScriptManager(options.Form);
  // The callback captures this, so the script manager must not outlive the frame; the destructor
  // resets it.
  FPSScriptMgnt->SetOnExcuteJavaScript([this](const std::string& js) { ExcuteScript(js); });
  TInstanceMgnt::Get().AppendInstance(this);
  bridge::TRegisteredFunctions::Get().AddFrame(this);
  WatchDebugShortcut();

  tmrRef.SetInterval(300);
  // Runs once per start: hiding and showing the browser window makes it draw afresh, and SW_SHOWNA
  // does so without activating it.
  tmrRef.OnTimer = [this] {
    tmrRef.SetEnabled(false);
    if (cefBrowser) {
      if (HWND w = cefBrowser->BrowserWindow()) {
        ::ShowWindow(w, SW_HIDE);
        ::ShowWindow(w, SW_SHOWNA);
      }
    }
  };
  tmrChkWebIsClose.SetInterval(1000);
  tmrChkWebIsClose.OnTimer = [this] {
    if (ieWebBrowser && !ieWebBrowser->HasDocument() && chkWebIsCloseTag_ != 2) {
      // Stopped before posting, so the root form is told once and not again with each further
      // second without a document.
      tmrChkWebIsClose.SetEnabled(false);
      if (windows::TMainForm* root = findRootForm())
        ::PostMessageW(root->Handle(), windows::wm::WM_FRAME_CLOSE_WEB,
                       reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(this));
    }
  };
  Timer2.SetInterval(400);
  Timer2.OnTimer = [this] { FocusRepair(); };
  Timer2.SetEnabled(true);
  tmrLoadEnd.SetInterval(100);
  tmrLoadEnd.OnTimer = [this] { LoadEndTick(); };
  tmrTest.SetInterval(1300);
  tmrTest.OnTimer = [this] {
    tmrTest.SetEnabled(false);
    CloseFromPage();
    if (forms::TForm* main = forms::Application().MainForm())
      ::PostMessageW(main->Handle(), windows::wm::WM_FRAME_AUTO_TEST, 1, 1);
  };
  tmrReLoadWithHttp.SetInterval(1000);
  tmrReLoadWithHttp.OnTimer = [this] { ReloadWithHttp(); };
  tmrAutoChkHealth.SetInterval(30000);
  tmrAutoChkHealth.OnTimer = [this] { HealthTick(); };
  tmrLoadUrlTimeOut.SetInterval(60000);
  tmrLoadUrlTimeOut.OnTimer = [this] { LoadTimedOut(); };
}

TMyBrowser::~TMyBrowser() {
  const std::wstring self = L"释放TMyBrowser：[" + Address(this) + L"]";
  win::WriteLogMsgW(self + win::AnsiToWide(Furl));
  // Taken out of the record first, so that whoever checks a remembered address through
  // TInstanceMgnt no longer finds this frame while its parts are being freed.
  TInstanceMgnt::Get().RemoveInstance(this);
  // The hook is counted per thread, so this has to run on the thread that ran the constructor.
  UnwatchDebugShortcut();
  // The timer callbacks capture this and use the controls freed below, so no tick may come after
  // this point.
  for (forms::TTimer* t : {&tmrRef, &tmrChkWebIsClose, &Timer2, &tmrLoadEnd, &tmrTest,
                           &tmrReLoadWithHttp, &tmrAutoChkHealth, &tmrLoadUrlTimeOut})
    t->SetEnabled(false);
  FWEBDebug.reset();
  if (forms::Application().Ending()) {
    // The module unloads: the IE controls' loading threads cannot be joined now, so the
    // controls are let go (their windows closed) instead of freed.
    for (auto& ie : lstBrowsers) ie->Abandon(), static_cast<void>(ie.release());
    if (ieWebBrowser) ieWebBrowser->Abandon(), static_cast<void>(ieWebBrowser.release());
  }
  lstBrowsers.clear();
  router_.ClearPending();
  // Waits for a caller on another thread that is sending to this frame.
  bridge::TRegisteredFunctions::Get().Drop(this);
  FPSScriptMgnt.reset();
  FlstResDatas.Clear();
  ieWebBrowser.reset();
  // An exception leaving a destructor would end the process. It is logged instead, and the panels
  // and the window are still freed.
  try {
    RemoveSelf();
    win::WriteLogMsgW(L"释放CEF END");
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"释放CEF出错：" + win::AnsiToWide(e.what()));
  }
  pnlProgress.reset();
  pnlArea.reset();
  // The stored pointer is cleared before the window is destroyed, so messages sent during the
  // destruction do not find a half-freed frame through it.
  if (hwnd_) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
  // Comes after the IE control is gone, and only if this frame's own OleInitialize succeeded,
  // since the two calls must balance.
  if (oleInitialized_) ::OleUninitialize();
  win::WriteLogMsgW(self + L" END");
}

LRESULT TMyBrowser::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case shell::WM_WEB_EXECUTE_SCRIPT: {
      // The script's address may come from any module: read within its readable memory.
      const auto script = wp ? windows::ReadMessageText(reinterpret_cast<const void*>(wp))
                             : std::optional<std::string>(std::string());
      if (!script) return windows::wm::kFailed;
      // Passing c_str() ends the script at its first zero byte.
      ExcuteScript(script->c_str());
      return windows::wm::kHandled;
    }
    case shell::kWmLoadUrl: WmLoadUrl(wp); return 0;
    case shell::kWmShowOfflinePage: ShowOfflinePage(wp); return 0;
    case shell::WM_WEB_CALL_RESULT: {
      // The main program sends its result text from its own module and worker thread: read
      // within its readable memory.
      const auto result = lp ? windows::ReadMessageText(reinterpret_cast<const void*>(lp))
                             : std::optional<std::string>(std::string());
      if (!result) return windows::wm::kFailed;
      // The text is read before the browser is looked for, so an unreadable address gives kFailed
      // and a missing engine browser gives kScriptFailed.
      if (EngineBrowser()) {
        bridge::CallJsParamFun(*this, std::int32_t(wp), win::AnsiToWide(*result));
        return windows::wm::kHandled;
      }
      return windows::wm::kScriptFailed;
    }
    case shell::kWmNoRuntimeFiles:
      forms::MessageBoxTopmost(hwnd_, L"无法下载必要的运行文件！", L"错误", MB_ICONWARNING);
      return 0;
    case shell::kWmLoadEndAction: WmLoadEndAction(wp); return 0;
    case shell::kWmReshowModal: {
      // The form is compared with the live windows before it is used.
      auto* form = reinterpret_cast<windows::TMainForm*>(wp);
      if (windows::IsLiveForm(form)) {
        // Closed under the guard the window is only hidden, so it is still there to show.
        auto* sub = dynamic_cast<windows::TfrmSubBrowser*>(form);
        if (sub) sub->SetDisableCaFree(true);
        if (form->Visible()) form->Close();
        // Lifted before ShowModal, which returns only when the form is closed again; that close
        // must act in the usual way.
        if (sub) sub->SetDisableCaFree(false);
        form->ShowModal();
      }
      return 0;
    }
    case shell::kWmResizeWeb: ResizeWeb(wp); return 0;
    case shell::kWmSwitchToHttp:
      if (wp == 1) SwitchToHttp();
      return 0;
    case shell::kWmHttpsChecked: HttpsChecked(wp, lp); return 0;
    case shell::kWmLoadedNotice: return 0;
    case shell::kWmHealthResult: HealthResult(wp); return 0;
    case shell::kWmRoutePageCall:
      if (cefBrowser) {
        router_.RoutePending(std::uintptr_t(wp));
      }
      return 0;
    case shell::kWmPreLoadWindow: FiCanPreLoadSetTime = ::GetTickCount(); return 0;
    case shell::kWmSaveTextFile: SaveTextFile(); return 0;
    case WM_SIZE: LayoutPage(); return 0;
    case WM_PAINT: {
      // The default handling validates the window's dirty area; without it WM_PAINT would keep
      // coming back.
      const LRESULT r = ::DefWindowProcW(hwnd_, msg, wp, lp);
      if (cefBrowser) {
        // Off and on again restarts the countdown, so a burst of paints ends in one refresh:
        // paints at 0, 100 and 200 ms lead to a single one at about 500 ms.
        tmrRef.SetEnabled(false);
        tmrRef.SetEnabled(true);
      }
      return r;
    }
    case shell::kWmDebugShortcut: ShowDebugForm(); return 0;
    default: break;
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

// Places the panels at once but leaves the page control to a posted kWmResizeWeb, which ResizeWeb
// handles after the current sizing is over. The panel pointers are tested because the window can
// be sized before they exist.
void TMyBrowser::LayoutPage() {
  RECT rc;
  ::GetClientRect(hwnd_, &rc);
  const bool progress = pnlProgress && pnlProgress->Visible();
  // With the progress strip visible a client height of 600 leaves 584 for the page. A height of 10
  // gives 0, not -6.
  const int h = std::max<LONG>(0, rc.bottom - (progress ? kProgressHeight : 0));
  if (pnlArea) pnlArea->SetBounds(0, 0, rc.right, h);
  if (progress) pnlProgress->SetBounds(0, h, rc.right, kProgressHeight);
  win::WriteLogMsgW(L"pnlAreaResize self=" + Address(this));
  ::PostMessageW(hwnd_, shell::kWmResizeWeb, reinterpret_cast<WPARAM>(hwnd_), 1);
}

void TMyBrowser::ApplyPageSize() {
  if (!pnlArea) return;
  RECT rc;
  ::GetClientRect(pnlArea->Handle(), &rc);
  if (ieWebBrowser) {
    const int b = FHideWebBoarder;
    // The control is made larger than the panel, which then clips its border away: with b = 2 and
    // a panel of 800 by 600 the bounds are {-2, -2, 802, 602}.
    ieWebBrowser->SetBounds(b > 0 ? RECT{-b, -b, rc.right + b, rc.bottom + b} : rc);
  }
  if (cefBrowser) cefBrowser->SetBounds(rc);
}

void TMyBrowser::ResizeWeb(WPARAM wp) {
  if (!TInstanceMgnt::Get().IsExistInstance(this)) return;
  try {
    // What was queued before (the layout of the window around it) is handled first, so the page
    // takes the panel's final size. A quit message met there is the end of an enclosing loop
    // (the application's or a modal window's): it is queued again for that loop.
    if (const std::optional<WPARAM> quit = win::PumpPendingMessages())
      ::PostQuitMessage(static_cast<int>(*quit));
    // The messages just handled may have freed this frame, so its address is looked up again
    // before any member is touched.
    if (!TInstanceMgnt::Get().IsExistInstance(this)) return;
    ApplyPageSize();
  } catch (const std::exception& e) {
    // LayoutPage sends the frame's window in wp; the log tells whether it still exists.
    const HWND sender = reinterpret_cast<HWND>(wp);
    win::WriteLogMsgW(L"ERROR ReSetWebSize self=" + Address(this) + L" iswnd=" +
                      (::IsWindow(sender) ? L"True" : L"False") + L"  " +
                      win::AnsiToWide(e.what()));
  }
}

// FUseIE counts only where the settings allow CEF; otherwise the frame uses IE whatever was asked
// for.
bool TMyBrowser::UseIE() const { return Params().gIsUseCef ? FUseIE : true; }

CefRefPtr<CefBrowser> TMyBrowser::EngineBrowser() {
  return cefBrowser ? cefBrowser->Browser() : nullptr;
}

// Makes the frame's page control, either IE or Chromium, and does nothing but refresh the border
// setting if one exists. The IE branch navigates to Furl itself; the Chromium branch leaves
// loading that URL to OpenUrl or Reload.
void TMyBrowser::createCefBrowser() {
  FHideWebBoarder = Params().FormParam.gHideWebBoard;
  if (cefBrowser || ieWebBrowser) return;
  const bool ie = UseIE();
  win::WriteLogMsgW(std::wstring(L"createCefBrowser UseIE=") + (ie ? L"True" : L"False"));
  if (ie) {
    if (!oleInitialized_) oleInitialized_ = SUCCEEDED(::OleInitialize(nullptr));
    ieWebBrowser = ie::CreateIeBrowser(pnlArea->Handle(), this);
    FpreLoadTime = ::GetTickCount() - 10000;
    FHideWebBoarder = OwnerFormSet().bHideWebBoarder;
    // Widths above 5 count as no border: 5 stays 5, 6 becomes 0.
    if (FHideWebBoarder > 5) FHideWebBoarder = 0;
    ApplyPageSize();
    // A system without the control leaves the frame empty (the port logged why).
    if (ieWebBrowser) {
      ieWebBrowser->SetSilent(true);
      if (!Furl.empty()) ieWebBrowser->Navigate(win::AnsiToWide(Furl));
      ieWebBrowser->SetSilent(true);
    }
  } else {
    FpreLoadTime = ::GetTickCount() - 10000;
    CefAddWebPluginDirectory(shell::TQuillon::LibraryFolder() + L"plugins");
    win::WriteLogMsgW(L"cefBrowser Create url=" + win::AnsiToWide(Furl));
    CefBrowserSettings settings;
    settings.web_security = STATE_DISABLED;
    FlstResDatas.Clear();
    // Built before cefLock_ is taken, so that SendToRender on another thread waits for the pointer
    // assignment only and not for the creation of a browser.
    CefRefPtr<TChromium> control = new TChromium(this, pnlArea->Handle(), settings);
    {
      std::lock_guard lock(cefLock_);
      cefBrowser = control;
    }
    // A control that replaces an earlier one starts from an empty page, so nothing of the page
    // the earlier control showed is taken over before the frame's URL loads.
    if (hadEngineControl_) {
      if (CefRefPtr<CefFrame> main = engine::MainFrame(control->Browser()))
        main->LoadURL(L"about:blank");
    }
    // RemoveSelf does not clear this, so a control made after it counts as a replacement and
    // starts from the empty page.
    hadEngineControl_ = true;
  }
  ApplyPageSize();
}

void TMyBrowser::RemoveSelf() {
  CefRefPtr<TChromium> control;
  {
    std::lock_guard lock(cefLock_);
    // Taken out under the lock but closed outside it: Close waits for a running I/O-thread event,
    // and a sender that needs cefLock_ should not wait along with it.
    control = std::move(cefBrowser);
  }
  if (!control) return;
  control->Close();
}

// Stores the URL and posts the load, so the page is opened from the message loop after the caller
// has returned. Two quick calls post two messages that both find the second URL; OpenUrl then
// drops the repeat by its 500 ms rule.
void TMyBrowser::SetUrl(const std::string& ansiUrl) {
  FOfflined = false;
  if (FOfflineURl.empty()) FOfflineURl = DefaultOfflinePage();
  const bridge::FrameUrl parts = bridge::SplitOfflineMarker(win::AnsiToWide(ansiUrl));
  // A marker with no page behind it counts too: it empties FOfflineURl, while a URL without a
  // marker keeps the page set earlier.
  if (!parts.offlinePage.empty() || ansiUrl.find("#KQ_OffLinePage=") != std::string::npos)
    FOfflineURl = parts.offlinePage;
  Furl = parts.url.empty() ? "about:blank" : win::WideToAnsi(parts.url);
  ::PostMessageW(hwnd_, shell::kWmLoadUrl, 1, 1);
}

// The parameter picks the way: 201 reloads the current URL, 200 and the other values open it. Only
// 200 skips the replacement of an empty URL by about:blank.
void TMyBrowser::WmLoadUrl(WPARAM wp) {
  win::WriteLogMsgW(L"begin Load URL:" + win::AnsiToWide(Furl));
  if (wp == 200) {
    OpenUrl(Furl);
    return;
  }
  if (Furl.empty()) Furl = "about:blank";
  if (wp == 201) {
    Reload();
  } else {
    OpenUrl(Furl);
  }
}

void TMyBrowser::ClearPageState() {
  FlstResDatas.Clear();
  bridge::TRegisteredFunctions::Get().Forget(this);
}

void TMyBrowser::OpenUrl(const std::string& u) {
  const DWORD now = ::GetTickCount();
  // Both conditions must hold: the same URL after 300 ms is dropped, another URL after 300 ms is
  // loaded, and the same URL after 500 ms is loaded again. The unsigned difference stays right
  // when the tick count wraps.
  if (now - FpreLoadTime < kSameUrlInterval && u == FCurBrowserUrl) return;
  FpreLoadTime = now;
  offlinePageOpened_ = false;
  windows::TMainForm* root = findRootForm();
  if (root && forms::Application().MainForm() == root && Params().Browser.iAutoClearBuffer > 0 &&
      healthTag_ < 100) {
    FPreUrlAccessTime = now;
    // Shortens the 30 second interval set in the constructor to one second for the check of this
    // load.
    tmrAutoChkHealth.SetInterval(1000);
    tmrAutoChkHealth.SetEnabled(true);
    win::WriteLogMsgW(L"已进入页面故障判断，倒计时：" +
                      std::to_wstring(tmrAutoChkHealth.Interval()));
  }
  // Restarted with each load, so the 60 seconds count from the newest URL.
  tmrLoadUrlTimeOut.SetEnabled(false);
  tmrLoadUrlTimeOut.SetEnabled(true);
  const std::wstring wide = win::AnsiToWide(u);
  win::WriteLogMsgW(L"begin TMyBrowser.OpenUrl " + wide);
  ClearPageState();
  FCurBrowserUrl = u;
  if (!UseIE()) {
    if (CefRefPtr<CefFrame> main = engine::MainFrame(EngineBrowser())) main->LoadURL(wide);
  } else {
    // Stopped first, so that a control that is being replaced is not reported as a page that
    // closed itself.
    tmrChkWebIsClose.SetEnabled(false);
    if (ieWebBrowser && !ieWebBrowser->HasDocument()) {
      // Reset before the call, because createCefBrowser returns early while a control exists.
      ieWebBrowser.reset();
      createCefBrowser();
    }
    if (ieWebBrowser) {
      ieWebBrowser->SetSilent(true);
      ieWebBrowser->Navigate(wide);
      ieWebBrowser->SetSilent(true);
    }
  }
  win::WriteLogMsgW(L"End TMyBrowser.OpenUrl " + wide);
}

// Loads the frame's URL again without the repeat check of OpenUrl. A running Chromium page is sent
// there by a script inside it; a fresh control has no such page yet, and a local path is also
// loaded directly through the frame.
void TMyBrowser::Reload() {
  ClearPageState();
  if (UseIE()) {
    if (ieWebBrowser) ieWebBrowser->Refresh();
    return;
  }
  CefRefPtr<CefBrowser> b = EngineBrowser();
  const std::wstring url = win::AnsiToWide(Furl);
  const bool fresh = !b;
  if (fresh) {
    // The engine browser went (or never came): a new control loads the frame's URL again.
    createCefBrowser();
    b = EngineBrowser();
    if (!b) return;
  }
  const CefRefPtr<CefFrame> main = engine::MainFrame(b);
  if (!main) return;
  if (fresh || bridge::IsLocalPath(url)) {
    main->LoadURL(url);
  } else {
    // The URL goes into the page as a script string literal: no character of it ends the literal.
    main->ExecuteJavaScript(L"window.location.href=" + bridge::JsStringLiteral(url), L"", 0);
  }
}

void TMyBrowser::goBack() {
  if (ieWebBrowser) ieWebBrowser->GoBack();
  if (CefRefPtr<CefBrowser> b = EngineBrowser()) b->GoBack();
}

void TMyBrowser::GoForward() {
  if (ieWebBrowser) ieWebBrowser->GoForward();
  if (CefRefPtr<CefBrowser> b = EngineBrowser()) b->GoForward();
}

// The IE control takes the script if there is one, otherwise the engine's main frame does. With
// neither the script is dropped and the caller is not told.
void TMyBrowser::ExcuteScript(const std::string& ansiScript) {
  const std::wstring code = win::AnsiToWide(ansiScript);
  if (ieWebBrowser) {
    ieWebBrowser->SetSilent(true);
    ieWebBrowser->ExecScript(code, L"JavaScript");
    ieWebBrowser->SetSilent(true);
    return;
  }
  if (CefRefPtr<CefFrame> main = engine::MainFrame(EngineBrowser()))
    main->ExecuteJavaScript(code, L"", 0);
}

// May run on any thread: the lock covers only the copying of the reference, which then keeps the
// browser object alive while the message is sent. False means there was no browser or the sending
// failed.
bool TMyBrowser::SendToRender(CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefBrowser> browser;
  {
    std::lock_guard lock(cefLock_);
    if (cefBrowser) browser = cefBrowser->BrowserForSending();
  }
  return browser && browser->SendProcessMessage(PID_RENDERER, message);
}

void TMyBrowser::UnRegFun() { bridge::TRegisteredFunctions::Get().RemoveFrame(this); }

void TMyBrowser::Focus() {
  if (cefBrowser) {
    if (HWND w = cefBrowser->BrowserWindow()) ::SetFocus(w);
  } else if (ieWebBrowser) {
    ::SetFocus(ieWebBrowser->Window());
  }
}

void TMyBrowser::SetEnabled(bool enabled) { ::EnableWindow(hwnd_, enabled); }

// Only the value 1 turns debugging on; a missing file or key counts as 0. The file is asked at
// each call, so a change needs no new frame.
bool TMyBrowser::IsDebugEnable() {
  const std::wstring ini = shell::TQuillon::LibraryFolder() + L"config.ini";
  return win::FileExists(ini) && ::GetPrivateProfileIntW(L"system", L"Debug", 0, ini.c_str()) == 1;
}

void TMyBrowser::ShowDebugForm() {
  if (!Params().gIsUseCef || !cefBrowser) {
    forms::MessageBoxTopmost(hwnd_, L"无法打开调试，CEF组件可能未安装！", L"提示", MB_ICONWARNING);
    return;
  }
  if (!IsDebugEnable()) return;
  CefRefPtr<CefBrowser> b = EngineBrowser();
  if (!b || !b->GetHost()) return;
  // Made once and kept for the frame's life, while the tools' URL is fetched anew each time.
  if (!FWEBDebug) FWEBDebug = std::make_unique<TfrmWEBDebug>();
  FWEBDebug->ShowTools(b->GetHost()->GetDevToolsURL(true).ToWString());
}

std::wstring TMyBrowser::DefaultOfflinePage() const {
  const std::wstring page = shell::TQuillon::LibraryFolder() + L"offLine\\OffLine.html";
  return win::FileExists(page) ? page : std::wstring();
}

// Gives the page the keyboard focus when the mouse is over it and the frame sits in a child
// window. The timer is off while this runs and is started again at the end, so ticks do not
// overlap.
void TMyBrowser::FocusRepair() {
  Timer2.SetEnabled(false);
  windows::TMainForm* root = findRootForm();
  const bool childWindow = root && (root->RunMode() == windows::RMSingleProcInc ||
                                    (::GetWindowLongW(root->Handle(), GWL_STYLE) & WS_CHILD));
  if (!cefBrowser || !childWindow) return;  // other frames: the timer stays stopped
  POINT pt;
  ::GetCursorPos(&pt);
  HWND under = ::WindowFromPoint(pt);
  wchar_t cls[64] = {};
  if (under) ::GetClassNameW(under, cls, 64);
  HWND browserWindow = cefBrowser->BrowserWindow();
  // The window under the mouse must be a page window of this very browser and lack the focus. The
  // left button must be up, so a drag or a text selection is not interrupted.
  if (std::wstring(cls) == L"Chrome_RenderWidgetHostHWND" && browserWindow &&
      ::IsChild(browserWindow, under) && ::GetFocus() != under &&
      !(::GetAsyncKeyState(VK_LBUTTON) & 0x8000)) {
    win::WriteLogMsgW(L"TMyBrowser.Timer2Timer " + Address(hwnd_));
    ::SetForegroundWindow(forms::Application().Handle());
    ::SetForegroundWindow(root->Handle());
    ::SetForegroundWindow(::GetAncestor(root->Handle(), GA_ROOT));
    ::SetFocus(root->Handle());
    ::SetFocus(browserWindow);
  }
  Timer2.SetEnabled(true);
}

}  // namespace frame

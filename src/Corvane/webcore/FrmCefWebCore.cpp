/*
 * Hosts one engine browser inside a web-core form. The first navigation builds the event sink and
 * the control, and later navigations reuse both. Script, stop and debug calls do nothing while
 * there is no browser, and a page result is refused with false. The control reference changes only
 * under cefLock_, because SendToRender reads it from other threads, while main-thread code reads
 * it without the lock.
 */
#include "webcore/FrmCefWebCore.h"

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/CallBack.h"
#include "forms/Seams.h"
#include "native/SchemeState.h"
#include "shell/Quillon.h"
#include "windows/WindowServices.h"
#include "engine/EngineObjects.h"

namespace webcore {
namespace {

std::wstring Id(const void* p) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(p)); }

std::wstring ThreadId() { return std::to_wstring(::GetCurrentThreadId()); }

}  // namespace

TfrmCefWebCore::TfrmCefWebCore() : TFrmBaseWebCore(L"TfrmCefWebCore") {
  win::WriteLogMsgW(L"TfrmCefWebCore.Create [trd:" + ThreadId() + L"]" + Id(this));
}

TfrmCefWebCore::~TfrmCefWebCore() {
  // The control stops passing events to the sink (a running I/O-thread event is waited for);
  // then the sink leaves the registered functions, waiting for a caller on another thread that
  // is sending to this form's page.
  if (FCEF) FCEF->Detach();
  FCefCoreEvent.reset();
  CefRefPtr<frame::TChromium> control;
  {
    // The lock covers only the move: from here SendToRender finds no control, and Close runs with
    // the lock already released.
    std::lock_guard lock(cefLock_);
    control = std::move(FCEF);
  }
  if (control) control->Close();
  FWEBDebug.reset();
  win::WriteLogMsgW(L"TfrmCefWebCore.Destroy " + Id(this) + L" HDcnt=0");
}

void TfrmCefWebCore::MakeBrowser() {
  CefAddWebPluginDirectory(shell::TQuillon::LibraryFolder() + L"plugins");
  win::WriteLogMsgW(L"cefBrowser trd=[" + ThreadId() + L"] Create url=" + win::AnsiToWide(Url()));
  // The sink comes before the control, whose constructor takes the address of the sink's events.
  FCefCoreEvent = NewCoreSink(*this);
  CefBrowserSettings settings;
  settings.web_security = STATE_DISABLED;
  CefRefPtr<frame::TChromium> control =
      new frame::TChromium(&FCefCoreEvent->Events(), PageParent(), settings);
  {
    std::lock_guard lock(cefLock_);
    FCEF = control;
  }
  // Must follow the assignment above, since PageResized does nothing while FCEF is null.
  PageResized();
  win::WriteLogMsgW(L" Insert " + Id(Handle()));
}

void TfrmCefWebCore::OpenUrl(const std::string& ansiUrl) {
  TFrmBaseWebCore::OpenUrl(ansiUrl);
  if (!FCEF) MakeBrowser();
  FisLoadEnd = false;
  FCefCoreEvent->ClearDatas();
  CefRefPtr<CefBrowser> browser = EngineBrowser();
  const std::wstring url = win::AnsiToWide(ansiUrl);
  // Without a main frame nothing is loaded, yet the log line is still written, with BrowserId 0 if
  // the browser itself is null.
  if (CefRefPtr<CefFrame> main = engine::MainFrame(browser)) main->LoadURL(url);
  win::WriteLogMsgW(L"CEF OpenUrl[BrowserId=" +
                    std::to_wstring(browser ? browser->GetIdentifier() : 0) + L"]" + url);
}

CefRefPtr<CefBrowser> TfrmCefWebCore::EngineBrowser() const {
  return FCEF ? FCEF->Browser() : nullptr;
}

bool TfrmCefWebCore::SendToRender(CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefBrowser> browser;
  {
    // Copies a reference under the lock and sends after it, so a slow send does not hold up the
    // destructor's swap and the browser object outlives the call.
    std::lock_guard lock(cefLock_);
    if (FCEF) browser = FCEF->BrowserForSending();
  }
  return browser && browser->SendProcessMessage(PID_RENDERER, message);
}

void TfrmCefWebCore::ExecuteScript(const std::string& ansiScript) {
  if (CefRefPtr<CefFrame> main = engine::MainFrame(EngineBrowser()))
    main->ExecuteJavaScript(win::AnsiToWide(ansiScript), L"", 0);
}

bool TfrmCefWebCore::CallJsParamFun(std::int32_t callerNo, const std::string& ansiText) {
  // HandleMessage turns this false into kScriptFailed for the sender of WM_WEB_CALL_RESULT.
  if (!EngineBrowser() || !FCefCoreEvent) return false;
  bridge::CallJsParamFun(FCefCoreEvent->PageHost(), callerNo, win::AnsiToWide(ansiText));
  return true;
}

void TfrmCefWebCore::StopLoad() {
  if (CefRefPtr<CefBrowser> b = EngineBrowser()) b->StopLoad();
}

void TfrmCefWebCore::ShowDebug() {
  if (!DebugEnabled()) return;
  CefRefPtr<CefBrowser> b = EngineBrowser();
  if (!b || !b->GetHost()) return;
  if (!FWEBDebug) FWEBDebug = std::make_unique<frame::TfrmWEBDebug>();
  FWEBDebug->ShowTools(b->GetHost()->GetDevToolsURL(true).ToWString());
}

bool TfrmCefWebCore::InOnGetResourceHandler() const {
  CefRefPtr<CefBrowser> b = EngineBrowser();
  return b && native::IsBrowserRequesting(b->GetIdentifier());
}

void TfrmCefWebCore::BeforeClose() {
  // A form closed before its first navigation has no sink, but the cookies are saved all the same.
  if (FCefCoreEvent) FCefCoreEvent->DoDestroy();
  windows::WindowServices().SaveCookies();
}

void TfrmCefWebCore::PageResized() {
  if (FCEF) FCEF->SetBounds(PageBounds());
}

}  // namespace webcore

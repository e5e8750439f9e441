// TMyBrowser: load end, load failures and the fallbacks (the offline page, the one retry, the
// switch from https to http, the health check, the load time-out).
#include <utility>

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "bridge/FrameText.h"
#include "bridge/WebEvents.h"
#include "cache/HostRequests.h"
#include "cache/LoadState.h"
#include "cache/ResManage.h"
#include "frame/LoadError.h"
#include "frame/MyBrowser.h"
#include "shell/FrameMessages.h"
#include "shell/Quillon.h"
#include "windows/MainForm.h"
#include "windows/WindowServices.h"
#include "engine/EngineObjects.h"

namespace frame {
namespace {

// While the load-end threshold has not been reached, LoadEndTick holds the page's OnLoadEnd call
// back until this many milliseconds after StartLoadEndNotify.
constexpr DWORD kMinLoadEndMs = 350;
// The http switch counts as good only after more loads than this without an error.
constexpr int kSwitchMinLoads = 10;

// Errors come first, then loads: two errors in fifteen loads give "[2][15]".
std::wstring Counts() {
  return L"[" + std::to_wstring(cache::GetResManage()->FiLoadErrCnt()) + L"][" +
         std::to_wstring(cache::GetResManage()->FiLoadCnt()) + L"]";
}

// Receives the page source asked for by code 4 of ShowOfflinePage and posts the verdict back as
// code 3 (retry) or code 2 (load failed). It posts instead of calling the frame, because it holds
// only the window handle.
class TextVisitor : public CefStringVisitor {
 public:
  explicit TextVisitor(HWND target) : target_(target) {}
  void Visit(const CefString& text) override {
    switch (bridge::CheckPageSource(text.ToWString())) {
      case bridge::SourceVerdict::Retry:
        ::PostMessageW(target_, shell::kWmShowOfflinePage, 3, 3);
        break;
      case bridge::SourceVerdict::LoadFailed:
        ::PostMessageW(target_, shell::kWmShowOfflinePage, 2, 2);
        break;
      default: break;
    }
  }

 private:
  HWND target_;
  IMPLEMENT_REFCOUNTING(TextVisitor)
};

}  // namespace

// Without an engine browser both flags keep their last values.
void TMyBrowser::RefreshBackForward() {
  if (CefRefPtr<CefBrowser> b = EngineBrowser()) {
    FGoBackEnabled = b->CanGoBack();
    FGoForwardEnabled = b->CanGoForward();
  }
}

// Starts a new round for LoadEndTick: both one-time flags are reset and the clock restarts. A
// cached load end and a successful http switch both come through here.
void TMyBrowser::StartLoadEndNotify() {
  tmrLoadEnd.SetEnabled(true);
  FbNeedNotifyLoadEnd = true;
  bExecuteLoadEnd = false;
  FiCanPreLoadSetTime = ::GetTickCount();
}

void TMyBrowser::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int status) {
  RunLoadEnd(browser, frame, status);
}

// The first block judges only the main frame of this frame's own browser. What follows it also
// runs for subframes, so the events can go out several times for one page.
void TMyBrowser::RunLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int status) {
  CefRefPtr<CefBrowser> own = EngineBrowser();
  if (own && browser && own->IsSame(browser) && frame && frame->IsMain()) {
    BeginInitPsScript(true);
    tmrLoadUrlTimeOut.SetEnabled(false);
    // The offline page stands in for a page that failed: its load end is no cached load end
    // (that would judge the save gate and the https check by a page that never loaded).
    const bool offlinePage = std::exchange(offlinePageOpened_, false);
    // FbCanPreLoad is used up here, so later load ends skip this branch until HealthTick sets it
    // again.
    if (FbCanPreLoad && !offlinePage && cache::GetResManage()->FiLoadCnt() >= 1) {
      FbCanPreLoad = false;
      StartLoadEndNotify();
      win::WriteLogMsgW(L"缓存加载已完成：" + win::AnsiToWide(Furl));
      // While the page runs over http, the configured source address is tried again; HttpsChecked
      // takes the answer.
      if (shell::GetQuillon().bIsSwitchedHttpProtocol())
        cache::StartCheckUrlIsOk(windows::WindowServices().ControlParams().sSrcUrl,
                                 shell::kWmHttpsChecked, hwnd_);
    }
    if (FbNeedSaveSwitchHttpFlag) {
      // Ten loads without an error are still too few, eleven are enough, and eleven with one error
      // fail. On failure the flag stays set, so the next main-frame load end judges again.
      if (cache::GetResManage()->FiLoadCnt() <= kSwitchMinLoads ||
          cache::GetResManage()->FiLoadErrCnt() > 0) {
        win::WriteLogMsgW(L"切换到Http协议失败" + Counts() + L"：" + win::AnsiToWide(Furl));
        // Only a later load end judged a success opens the gate (it takes resources again then);
        // until then the queue would hold what the page keeps asking for.
        cache::GetResManage()->ShutSaveQueue(L"切换到Http协议失败");
      } else {
        FbNeedSaveSwitchHttpFlag = false;
        win::WriteLogMsgW(L"切换到Http协议成功：" + win::AnsiToWide(Furl));
        StartLoadEndNotify();
        // Stored so that the choice outlives this run; HttpsChecked writes "0" once https answers
        // again.
        shell::GetQuillon().SaveAppRunState(L"SwithToHttp", L"1");
      }
    }
  }
  RefreshBackForward();
  const CefRefPtr<CefFrame> ownMain = engine::MainFrame(own);
  // A blank or missing main frame ends here, before the host events and the posted notices.
  if (!ownMain || ownMain->GetURL().ToWString() == L"about:blank") return;
  if (IsNeedEvent()) {
    const std::string url = frame ? win::WideToAnsi(frame->GetURL().ToWString()) : Furl;
    const std::string code = std::to_string(status);
    // These two codes raise both events, the error first: a 404 gives OnLoadError and then
    // OnDocumentComplete with the same values.
    if (status == 404 || status == 500)
      RaiseEvent(corvane::kEvLoadError, "OnLoadError", {{"URL", url}, {"httpStatusCode", code}});
    RaiseEvent(corvane::kEvDocumentComplete, "OnDocumentComplete",
               {{"URL", url}, {"httpStatusCode", code}});
  }
  if (windows::TMainForm* root = findRootForm()) {
    ::PostMessageW(hwnd_, shell::kWmLoadedNotice, 0, 0);
    ::PostMessageW(root->Handle(), windows::wm::WM_FRAME_CLEAR_TEMP, 0, 0);
  }
}

// Works in two stages. With a threshold of 3000 ms, a tick at 400 ms posts action 2 and sets
// bExecuteLoadEnd; the tick at 3000 ms posts action 1 or the offline page and stops the timer. If
// the first tick comes only after the threshold, it does both, the second stage first.
void TMyBrowser::LoadEndTick() {
  // The unsigned difference stays right when the tick count wraps to zero.
  const DWORD e = ::GetTickCount() - FiCanPreLoadSetTime;
  if (e < cache::LoadEndThresholdMs()) {
    if (bExecuteLoadEnd || e < kMinLoadEndMs) return;
  } else {
    // While FbCanPreLoad is set, no load end has been taken yet, so the timer keeps running and
    // the decision waits.
    if (!FbCanPreLoad && FbNeedNotifyLoadEnd) {
      FbNeedNotifyLoadEnd = false;
      // No served resource at all means the target page never arrived, so the offline page takes
      // over.
      if (cache::ServedResourceCount() != 0) {
        ::PostMessageW(hwnd_, shell::kWmLoadEndAction, 1, 1);
      } else {
        ::PostMessageW(hwnd_, shell::kWmShowOfflinePage, 2, 2);
        win::WriteLogMsgW(L"目标页加载失败,转入离线页面");
      }
      tmrLoadEnd.SetEnabled(false);
    }
    if (bExecuteLoadEnd) return;
  }
  bExecuteLoadEnd = true;
  ::PostMessageW(hwnd_, shell::kWmLoadEndAction, 2, 2);
}

// Action 2 tells the page, action 1 starts the saving of resources; LoadEndTick posts both, and
// other values do nothing.
void TMyBrowser::WmLoadEndAction(WPARAM wp) {
  if (wp == 2) {
    // The typeof test lets pages without such a function pass without a script error.
    ExcuteScript("if (typeof(OnLoadEnd) == 'function'){OnLoadEnd();}");
    win::WriteLogMsgW(L"已触发OnLoadEnd");
  } else if (wp == 1) {
    win::WriteLogMsgW(L"缓存触发");
    cache::FirstLoad() = false;
    // A configured -1 (stored unsigned) lets every page open the gate.
    cache::GetResManage()->asynSave(std::int32_t(shell::GetQuillon().ControlParams.iLimitRequest));
    FbDiableBuffer = false;
  }
}

void TMyBrowser::OnLoadError(CefRefPtr<CefFrame> frame, int code, const std::wstring& text,
                             const std::wstring& failedUrl) {
  ReportLoadError(frame, code, text, failedUrl, hwnd_, hwnd_);
}

// Code 1 and unknown codes show the offline file at once, 2 gives the load up and asks the host
// first, 3 tries the address once more, 4 has the page source checked, and 5 does nothing.
void TMyBrowser::ShowOfflinePage(WPARAM code) {
  switch (code) {
    case 1: ShowOfflineFile(); return;
    case 2: {
      if (FbNeedSaveSwitchHttpFlag) {
        win::WriteLogMsgW(L"切换到Http协议失败." + Counts() + L"：" + win::AnsiToWide(Furl));
        // Cleared before the offline page opens, or that page's load end would be judged as a
        // result of the http switch.
        FbNeedSaveSwitchHttpFlag = false;
        cache::GetResManage()->ShutSaveQueue(L"切换到Http协议失败");  // the gate cannot open now
      }
      if (Furl.empty() || Furl == "about:blank") return;
      if (FOfflineURl.empty()) FOfflineURl = DefaultOfflinePage();
      if (IsNeedEvent()) {
        shell::ComRef<shell::TAppcontext> ctx;
        if (RaiseEvent(corvane::kEvLoadFailed, "OnLoadFailed",
                       {{"URL", Furl}, {"OfflineUrl", win::WideToAnsi(FOfflineURl)}}, &ctx, true)) {
          // The host's answer replaces the path even when it is empty; ShowOfflineFile then opens
          // nothing, and the next failure starts from the default page again.
          FOfflineURl = win::AnsiToWide(ctx->FControlParamsInf().Bag().Get("OfflineUrl"));
        }
      }
      ShowOfflineFile();
      return;
    }
    case 3:
      // The lowest bit marks the retry as used, which keeps a page that fails again from reloading
      // in a loop.
      if (FTagHis & 1) return;
      FTagHis |= 1;
      win::WriteLogMsgW(L"重试：" + win::AnsiToWide(Furl));
      OpenUrl(Furl);
      return;
    case 4:
      if (CefRefPtr<CefFrame> main = engine::MainFrame(EngineBrowser()))
        main->GetSource(new TextVisitor(hwnd_));
      return;
    case 5: return;
    default: ShowOfflineFile(); return;
  }
}

// When the path is empty or the file is missing, the current page stays, but the frame still
// counts as offline and is still sized.
void TMyBrowser::ShowOfflineFile() {
  if (!FOfflineURl.empty() && win::FileExists(FOfflineURl)) {
    OpenUrl(win::WideToAnsi(FOfflineURl));
    // RunLoadEnd reads and clears this at the next main-frame load end.
    offlinePageOpened_ = true;
  }
  FOfflined = true;
  if (!IsIncSubProcForm()) ApplyPageSize();
}

void TMyBrowser::SwitchToHttp() {
  shell::TQuillon& q = shell::GetQuillon();
  // The resource handling and the load-error path may both ask; the switch happens once.
  if (!cefBrowser || q.FHttpsSwitched || httpSwitchDone_) return;
  win::WriteLogMsgW(L"判断切协议！");
  if (CefRefPtr<CefBrowser> b = EngineBrowser()) b->StopLoad();
  q.FHttpsSwitched = true;
  httpSwitchDone_ = true;
  // ReloadWithHttp throws the browser control away, so it waits for this timer instead of running
  // inside the call that asked for the switch.
  tmrReLoadWithHttp.SetInterval(1000);
  tmrReLoadWithHttp.SetEnabled(true);
}

void TMyBrowser::ReloadWithHttp() {
  win::WriteLogMsgW(L"开始自动切入http协议");
  cache::ForgetSwitchAsked();
  // Keeps the http page out of the cached load-end branch; RunLoadEnd judges it through
  // FbNeedSaveSwitchHttpFlag instead.
  FbCanPreLoad = false;
  cache::GetResManage()->SetCanConnect(true);
  // The old control goes (hidden, its browser closed); a new one takes the page.
  if (cefBrowser) {
    if (HWND w = cefBrowser->BrowserWindow())
      ::SetWindowPos(w, nullptr, -11, -11, 0, 0, SWP_NOZORDER);
    if (CefRefPtr<CefBrowser> b = EngineBrowser()) b->StopLoad();
  }
  RemoveSelf();
  createCefBrowser();
  cache::GetResManage()->ResetAutoSaveRes();
  FbDiableBuffer = true;
  tmrReLoadWithHttp.SetEnabled(false);
  // Must be set before SetUrl, so that the first load end of the http page is already judged.
  FbNeedSaveSwitchHttpFlag = true;
  SetUrl(win::WideToAnsi(shell::GetQuillon().SwitchToHttpProtocol()));
}

void TMyBrowser::HttpsChecked(WPARAM ok, LPARAM length) {
  // Both values must fit: ok 1 with length 1 changes nothing. The running page stays on http, as
  // only the saved state is changed.
  if (ok != 1 || length <= 1) return;
  win::WriteLogMsgW(L"https已能正常连接，下次启动切换回https");
  shell::GetQuillon().SaveAppRunState(L"SwithToHttp", L"0");
}

// Clears the cache and reloads when no good result came within iAutoClearBuffer milliseconds.
// healthTag_ limits this to one time, and the timer goes off whether or not the reload happens.
void TMyBrowser::HealthTick() {
  const int limit = windows::WindowServices().ControlParams().Browser.iAutoClearBuffer;
  if (int(::GetTickCount() - FPreUrlAccessTime) < limit) return;
  tmrAutoChkHealth.SetEnabled(false);
  if (healthTag_ >= 1) return;
  // Without a network the cleared resources could not be fetched again, so the cache is kept.
  if (!cache::GetResManage()->FbCanConect()) {
    win::WriteLogMsgW(L"检测到当前网络不通，不启用清缓存并刷新功能！");
    return;
  }
  win::WriteLogMsgW(L"自动清缓存并重新加载页面");
  cache::GetResManage()->ClearRes();
  // Lets the reloaded page pass through the cached load-end branch of RunLoadEnd again.
  FbCanPreLoad = true;
  healthTag_ = 100;
  cache::GetResManage()->ResetAutoSaveRes();
  cache::GetResManage()->DisableBuffer();
  if (CefRefPtr<CefBrowser> b = EngineBrowser()) {
    b->Reload();
  } else {
    SetUrl(win::WideToAnsi(windows::WindowServices().ControlParams().surl));
  }
  win::WriteLogMsgW(L"自动清缓存并重新加载页面END");
}

void TMyBrowser::HealthResult(WPARAM loaded) {
  // A result that arrives after the timer has stopped is ignored.
  if (!tmrAutoChkHealth.Enabled()) return;
  if (loaded == 1) {
    win::WriteLogMsgW(L"当前页面加载成功!");
    FPreUrlAccessTime = ::GetTickCount();
    tmrAutoChkHealth.SetEnabled(false);
  } else {
    win::WriteLogMsgW(L"当前页面加载失败，开启清理缓存!");
    // Moves the access time back so that HealthTick acts at once: at tick 100000 with a limit of
    // 60000 it becomes 40000, and the elapsed 60000 is no longer below the limit.
    FPreUrlAccessTime = ::GetTickCount() -
                        DWORD(windows::WindowServices().ControlParams().Browser.iAutoClearBuffer);
    HealthTick();
  }
}

// The host gets 999 in place of an HTTP status, since no answer came. No offline page is opened
// from here.
void TMyBrowser::LoadTimedOut() {
  tmrLoadUrlTimeOut.SetEnabled(false);
  if (IsNeedEvent())
    RaiseEvent(corvane::kEvLoadError, "OnLoadError", {{"URL", Furl}, {"httpStatusCode", "999"}});
}

}  // namespace frame

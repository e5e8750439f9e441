#include "frame/LoadError.h"

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "cache/LoadState.h"
#include "cache/ResManage.h"
#include "frame/MyBrowser.h"
#include "shell/FrameMessages.h"
#include "shell/Quillon.h"
#include "windows/WindowServices.h"

namespace frame {

void ReportLoadError(CefRefPtr<CefFrame> frame, int code, const std::wstring& text,
                     const std::wstring& failedUrl, HWND switchTarget, HWND failedTarget) {
  if (code >= 0 || code == ERR_ABORTED) return;
  const std::wstring detail =
      L"errorCode=" + std::to_wstring(code) + L";errorText=" + text + L";failedUrl= " + failedUrl;
  if (!frame || !frame->IsMain()) {
    win::WriteLogMsgW(L"子页面加载失败：" + detail);
    return;
  }
  const bool reachable = cache::GetResManage()->FbCanConect();
  win::WriteLogMsgW(L"目标页加载失败： " + detail + L";bCanConect=" +
                    (reachable ? L"True" : L"False"));
  // Every failed main document is counted here, one that the cache's handler failed too (the
  // handler leaves main documents to this count).
  cache::GetResManage()->CountLoadError();
  // The cache already asked for the http switch for this failure: the reload over http follows,
  // and an offline page or "OnLoadFailed" now would only flash before it.
  if (cache::TakeSwitchAskedFor(failedUrl)) {
    win::WriteLogMsgW(L"首页加载失败已转为切换http协议：" + failedUrl);
    return;
  }
  const std::wstring start = windows::WindowServices().ControlParams().surl;
  if (win::WideEqualsNoCase(failedUrl, start) && reachable &&
      shell::GetQuillon().isCanSwitchtoHttp()) {
    ::PostMessageW(switchTarget, shell::kWmSwitchToHttp, 1, 1);
    win::WriteLogMsgW(L"已通知切入http");
  } else {
    ::PostMessageW(failedTarget, shell::kWmShowOfflinePage, 2, 2);
  }
}

}  // namespace frame

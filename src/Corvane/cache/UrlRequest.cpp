/*
 * Wraps GetAndWait as a blocking call answering 0 or 1: an empty optional is logged as a timeout,
 * a reply without `ok` as a failure, and `result` is written only on success.
 */
#include "cache/UrlRequest.h"

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "cache/HostRequests.h"

namespace cache {

int UrlRequest(const char* url, int timeoutMs, std::string* result) {
  if (!url || !result) return 0;
  const std::wstring wideUrl = win::AnsiToWide(url);
  const std::optional<ReplyOutcome> answer = GetAndWait(wideUrl, UrlRequestWaitMs(timeoutMs));
  if (!answer) {
    win::WriteLogMsgW(L"UrlRequest获取超时：" + wideUrl);
    return 0;
  }
  if (!answer->ok) {
    win::WriteLogMsgW(L"UrlRequest获取失败：" + wideUrl);
    return 0;
  }
  *result = win::WideToAnsi(answer->text);
  return 1;
}

}  // namespace cache

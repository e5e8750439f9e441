#include "cache/HostRequests.h"

#include <algorithm>

#include "Http/HttpClientIntf.h"
#include "Win/DayLog.h"
#include "Win/GuidText.h"
#include "Win/Handle.h"
#include "Win/HeldThread.h"
#include "forms/Application.h"

namespace cache {
namespace {

// The GET of both threads through a client of their own; false (and "") when the URL cannot be
// split or the request failed.
bool GetText(const std::wstring& url, std::wstring& text, bool& cracked) {
  http::ComRef<http::IHttpClient> client = http::NewHttpClient();
  http::TURLParts parts;
  cracked = client->CrackUrl(url, parts);
  if (!cracked) return false;
  return client->GetText(url, nullptr, nullptr, text);
}

// TGetHostVersion.Execute: fills the reply and always sets the caller's event at the end.
void GetHostVersion(const std::shared_ptr<HostReply>& reply, const std::wstring& url,
                    const std::wstring& eventName) {
  {
    std::lock_guard lock(reply->lock);
    reply->ok = false;
    reply->text.clear();
  }
  win::UniqueHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str()));
  std::wstring text;
  bool cracked = false;
  const bool ok = GetText(url, text, cracked);
  if (!cracked) {
    win::WriteLogMsgW(L"解析URL失败！" + url);
  } else if (ok) {
    win::WriteLogMsgW(L"获取成功！FDataMem.size=" + std::to_wstring(text.size()) + L" [" + text +
                      L"]");
  } else {
    win::WriteLogMsgW(L"获取失败！FDataMem.size=0 " + url);
  }
  {
    std::lock_guard lock(reply->lock);
    reply->ok = ok;
    if (ok) reply->text = std::move(text);
  }
  if (event) ::SetEvent(event.get());
}

}  // namespace

std::optional<ReplyOutcome> GetAndWait(const std::wstring& url, DWORD timeoutMs) {
  // The thread finds the event by its name; a fresh GUID keeps requests apart.
  const std::wstring eventName = win::NewGuidText();
  win::UniqueHandle event(::CreateEventW(nullptr, FALSE, FALSE, eventName.c_str()));
  if (!event) return std::nullopt;
  auto reply = std::make_shared<HostReply>();
  // The thread may outlive the wait (and a host that unloads the library meanwhile): it holds
  // the library until it ends.
  if (!win::StartHeldThread("TGetHostVersion",
                            [reply, url, eventName] { GetHostVersion(reply, url, eventName); })) {
    return std::nullopt;
  }
  const DWORD start = ::GetTickCount();
  constexpr DWORD kStepMs = 5;
  for (;;) {
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= timeoutMs) break;
    const HANDLE h = event.get();
    const DWORD r = ::MsgWaitForMultipleObjects(1, &h, FALSE, std::min(kStepMs, timeoutMs - spent),
                                                QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) {
      std::lock_guard lock(reply->lock);
      return ReplyOutcome{reply->ok, reply->text};
    }
    forms::Application().ProcessMessages();
  }
  ::SetEvent(event.get());
  return std::nullopt;
}

DWORD UrlRequestWaitMs(int timeoutMs) {
  return timeoutMs < int(kUrlRequestMinWaitMs) ? kUrlRequestMinWaitMs : DWORD(timeoutMs);
}

void StartCheckUrlIsOk(const std::wstring& url, UINT message, HWND window) {
  win::StartHeldThread("TCheckUrlIsOk", [url, message, window] {
    win::WriteLogMsgW(L"检测：" + url);
    std::wstring text;
    bool cracked = false;
    const bool ok = GetText(url, text, cracked);
    ::PostMessageW(window, message, ok ? 1 : 0, LPARAM(text.size()));
    win::WriteLogMsgW(L"检测结果：" + std::wstring(ok ? L"True" : L"False") + L" 长度：" +
                      std::to_wstring(text.size()));
  });
}

}  // namespace cache

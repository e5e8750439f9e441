#include "cache/ResourceHandle.h"

#include <algorithm>
#include <cstring>

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "cache/CacheText.h"
#include "cache/LoadState.h"
#include "cache/PreLoadWindow.h"
#include "cache/ResManage.h"
#include "engine/CefUrlRequest.h"
#include "shell/FrameMessages.h"
#include "shell/Quillon.h"

namespace cache {
namespace {

// Once the start page failed with nothing cached and no http switch can help, the load-end
// notice waits only this long.
constexpr unsigned kFailedStartLoadEndMs = 100;

std::atomic<DWORD> gLastPreLoadNotice{0};

void Log(const std::wstring& line) { win::WriteLogMsgW(line); }

// A request that ended well with a success status: only such an answer is worth keeping (an
// error page stored would later be served as the resource itself).
bool IsWholeAnswer(CefRefPtr<CefURLRequest> request) {
  if (request->GetRequestStatus() != UR_SUCCESS || !request->GetResponse()) return false;
  const int status = request->GetResponse()->GetStatus();
  return status >= 200 && status < 300;
}
std::wstring Wide(const std::string& ansi) { return win::AnsiToWide(ansi); }

// TKqCefUrlrequestClientOwn: collects the network's answer into the record and resumes the
// handler when the request is complete.
class TKqCefUrlrequestClientOwn final : public CefURLRequestClient {
 public:
  TKqCefUrlrequestClientOwn(ResourceDataPtr record, CefRefPtr<CefCallback> callback)
      : record_(std::move(record)), callback_(std::move(callback)) {}

  void OnDownloadData(CefRefPtr<CefURLRequest>, const void* data, size_t length) override {
    record_->mResource.append(static_cast<const char*>(data), length);
    if (!cache::FirstLoad()) return;
    const DWORD now = ::GetTickCount();
    DWORD last = gLastPreLoadNotice;
    if (!PreLoadNoticeDue(now, lastNotice_, last)) return;
    if (!gLastPreLoadNotice.compare_exchange_strong(last, now)) return;
    lastNotice_ = now;
    ::PostMessageW(record_->iCefHandle, shell::kWmPreLoadWindow, ::GetCurrentThreadId(),
                   reinterpret_cast<LPARAM>(this));
  }
  void OnRequestComplete(CefRefPtr<CefURLRequest> request) override {
    record_->sFileName = win::WideToAnsi(UrlFileName(request->GetRequest()->GetURL().ToWString()));
    // The frame runs a page script's text as it is: an error page is no script.
    if (record_->bIsPsScript && !IsWholeAnswer(request)) record_->mResource.clear();
    record_->iTotal = std::int64_t(record_->mResource.size());
    record_->bFinished = true;
    if (callback_) callback_->Continue();
    callback_ = nullptr;
  }
  void OnUploadProgress(CefRefPtr<CefURLRequest>, uint64_t, uint64_t) override {}
  void OnDownloadProgress(CefRefPtr<CefURLRequest>, uint64_t, uint64_t) override {}

 private:
  ResourceDataPtr record_;
  CefRefPtr<CefCallback> callback_;
  DWORD lastNotice_ = ::GetTickCount() - kPreLoadNoticeEveryMs;
  IMPLEMENT_REFCOUNTING(TKqCefUrlrequestClientOwn)
};

class TkqCefResourceHandle final : public CefResourceHandler {
 public:
  TkqCefResourceHandle(ResourceDataPtr record, bool preLoad)
      : record_(std::move(record)), preLoad_(preLoad), manager_(GetResManage()) {}

  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override {
    TKqResoureData& r = *record_;
    r.iBeginLoad = ::GetTickCount();
    manager_->CountLoad();
    reachableAtStart_ = manager_->FbCanConect();
    const std::wstring url = request->GetURL().ToWString();
    if (preLoad_ || !reachableAtStart_) {
      SetUrl(url);
      Log(L"缓存中加载Begin：" + url);
      const std::string key = win::WideToAnsi(MakeIndexKey(url, Wide(r.sBufferHost)));
      const std::optional<StoredEntry> stored = manager_->Find(r.sBufferDir, key);
      if (stored && LoadStored(*stored)) {
        ++cache::ServedResourceCount();
        Log(L"缓存中加载End：" + url + L" [" + Wide(stored->entry.sStoreFileName) + L": " +
            Wide(r.MimeType) + L"]");
        callback->Continue();
        return true;
      }
      if (!stored && !reachableAtStart_) {
        r.mResource.clear();
        r.bFinished = true;
        r.bNeedSave = false;
        r.MimeType = kNotOfflineMime;
        Log(L"缓存中加载End：" + url + L" [未被缓存，但网无法连接]");
        callback->Continue();
        return true;
      }
      if (!stored) {
        Log(L"缓存中加载End：" + url + L" [未被缓存，向服务器请求]");
        ++cache::ServedResourceCount();
      }
    } else {
      ++cache::ServedResourceCount();
    }
    return StartNetwork(request, callback);
  }

  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override {
    Log(L"请求头：" + Wide(record_->sUrl));
    length = -1;
    Headers(response, length);
    // The answer is decided here (a late failure was answered above): a page script's content
    // is final and goes to the frame.
    if (record_->bIsPsScript)
      record_->script.Publish(dropped_ ? std::string() : record_->mResource);
  }

  bool ReadResponse(void* out, int want, int& read, CefRefPtr<CefCallback>) override {
    read = 0;
    try {
      TKqResoureData& r = *record_;
      // Page scripts are run by the frame, never by the page's script engine.
      if (r.bIsPsScript || dropped_) return false;
      if (offset_ < r.mResource.size()) {
        const std::size_t n =
            std::min<std::size_t>(std::size_t(std::max(want, 0)), r.mResource.size() - offset_);
        std::memcpy(out, r.mResource.data() + offset_, n);
        offset_ += n;
        read = int(n);
        // The engine stops asking once it has the announced length: the last piece ends it.
        if (offset_ == r.mResource.size() && r.bFinished) Done();
        return true;
      }
      // Headers come only once the content is complete (from the cache, or after the URL
      // request's completion), so nothing remains to wait for here.
      Done();
    } catch (const std::exception& e) {
      Log(L"TkqCefResourceHandle.ReadResponse错误：" + win::AnsiToWide(e.what()) + L"  " +
          Wide(record_->sUrl));
    }
    return false;
  }

  void Cancel() override {
    if (urlRequest_) urlRequest_->Cancel();
  }

 private:
  // The response's head: the network's answer, or the record's from the cache.
  void Headers(CefRefPtr<CefResponse> response, int64& length) {
    if (urlRequest_ && urlRequest_->GetResponse()) {
      NetworkHeaders(response, length);
      return;
    }
    if (record_->MimeType == kNotOfflineMime) {
      response->SetStatus(500);
      response->SetStatusText(L"内部服务器错误。");
      length = 0;
      return;
    }
    response->SetStatus(200);
    response->SetStatusText(L"OK");
    response->SetMimeType(Wide(record_->MimeType));
    length = int64(record_->mResource.size());
  }

  // Fills the record from a stored file; false when the file cannot be read.
  bool LoadStored(const StoredEntry& stored) {
    TKqResoureData& r = *record_;
    const std::wstring path = stored.StoredPath();
    if (!win::FileExists(path) || !win::ReadFileBytes(path, r.mResource)) return false;
    r.iTotal = std::int64_t(r.mResource.size());
    r.bFinished = true;
    r.bNeedSave = false;
    r.MimeType = stored.entry.MimeType;
    return true;
  }

  bool StartNetwork(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) {
    TKqResoureData& r = *record_;
    r.mResource.clear();
    offset_ = 0;
    CefRefPtr<CefRequest> copy = CefRequest::Create();
    if (!copy) return false;
    CefRequest::HeaderMap headers;
    request->GetHeaderMap(headers);
    copy->Set(request->GetURL(), request->GetMethod(), request->GetPostData(), headers);
    copy->SetFirstPartyForCookies(request->GetFirstPartyForCookies());
    copy->SetFlags(UR_FLAG_ALLOW_CACHED_CREDENTIALS);
    urlRequest_ = CefURLRequest::Create(copy, new TKqCefUrlrequestClientOwn(record_, callback));
    if (!urlRequest_) return false;
    SetUrl(urlRequest_->GetRequest()->GetURL().ToWString());
    return true;
  }

  void SetUrl(const std::wstring& url) { record_->sUrl = win::WideToAnsi(url); }

  void NetworkHeaders(CefRefPtr<CefResponse> response, int64& length) {
    TKqResoureData& r = *record_;
    CefRefPtr<CefResponse> answer = urlRequest_->GetResponse();
    CefResponse::HeaderMap headers;
    answer->GetHeaderMap(headers);
    const std::wstring url = Wide(r.sUrl);
    std::optional<std::wstring> catchKey;
    if (const CefString key = answer->GetHeader(L"Catch-Key"); !key.empty())
      catchKey = key.ToWString();
    r.sIndexKey = win::WideToAnsi(MakeIndexKey(url, Wide(r.sBufferHost), catchKey));
    r.sLastModify = win::WideToAnsi(answer->GetHeader(L"Last-Modified").ToWString());
    r.MimeType = win::WideToAnsi(answer->GetMimeType().ToWString());
    if (urlRequest_->GetRequestStatus() == UR_FAILED) {
      Failed(response, length);
      return;
    }
    response->SetHeaderMap(headers);
    response->SetStatus(answer->GetStatus());
    response->SetStatusText(answer->GetStatusText());
    response->SetMimeType(answer->GetMimeType());
    // A page script's text stays with the frame; the page gets an empty script.
    length = r.bIsPsScript ? 0 : int64(r.mResource.size());
    if (urlRequest_->GetRequestStatus() == UR_SUCCESS) {
      if (!r.sBufferDir.empty() && IsWholeAnswer(urlRequest_) && !HasTimeQuery(url)) {
        r.bNeedSave = true;
      }
    } else if (!r.bIsPsScript) {
      dropped_ = true;
      length = 0;
    }
  }

  // The network request failed: the stored copy when there is one; otherwise the start page's
  // failure asks for the http switch or a quick load end, and the request ends without content.
  // Counted here once: the frame sees no load error for a request this handler ended.
  void Failed(CefRefPtr<CefResponse> response, int64& length) {
    TKqResoureData& r = *record_;
    const std::wstring url = Wide(r.sUrl);
    const DWORD elapsed = r.iBeginLoad ? ::GetTickCount() - r.iBeginLoad : 0;
    Log(L"加载失败：" + url + L" iTimeOut = " + std::to_wstring(elapsed));
    manager_->CountLoadError();
    if (elapsed > manager_->RequestTimeOutMs()) {
      Log(L"检测到网络异常：" + url);
      manager_->SetCanConnect(false);
    }
    const std::optional<StoredEntry> stored = manager_->Find(r.sBufferDir, r.sIndexKey);
    if (stored && LoadStored(*stored)) {
      response->SetStatus(200);
      response->SetStatusText(L"OK");
      response->SetMimeType(Wide(r.MimeType));
      length = int64(r.mResource.size());
      Log(L"从缓存中获取[" + stored->StoredPath() + L"] = " + url);
      return;
    }
    shell::TQuillon& quillon = shell::GetQuillon();
    if (win::WideEqualsNoCase(url, quillon.StartUrl())) {
      cache::ServedResourceCount() = 0;
      Log(L"首页加载失败!" + url);
      if (reachableAtStart_ && quillon.isCanSwitchtoHttp()) {
        Log(L"通知协议判断");
        // Noted before the request ends: the frame then shows no failure.
        cache::NoteSwitchAskedFor(url);
        ::PostMessageW(r.iCefHandle, shell::kWmSwitchToHttp, 1, 1);
      } else {
        cache::LoadEndThresholdMs() = kFailedStartLoadEndMs;
      }
    }
    // The engine's handler interface has no error of its own: the request ends with the
    // network's status (none) and no content, and the frame's load end takes it from there
    // (the start page's threshold above, the offline page).
    dropped_ = true;
    r.mResource.clear();
    length = 0;
  }

  // The whole content went to the engine: a record worth keeping waits for the manager.
  void Done() {
    if (done_) return;
    done_ = true;
    if (record_->bNeedSave) manager_->AppendRes(record_);
  }

  ResourceDataPtr record_;
  const bool preLoad_;
  std::shared_ptr<TResManage> manager_;
  CefRefPtr<CefURLRequest> urlRequest_;
  std::size_t offset_ = 0;
  bool reachableAtStart_ = true;
  bool dropped_ = false;
  bool done_ = false;
  IMPLEMENT_REFCOUNTING(TkqCefResourceHandle)
};

}  // namespace

CefRefPtr<CefResourceHandler> NewResourceHandle(ResourceDataPtr record, bool preLoad) {
  return new TkqCefResourceHandle(std::move(record), preLoad);
}

}  // namespace cache

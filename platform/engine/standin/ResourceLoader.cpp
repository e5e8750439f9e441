/*
 * Loads a URL per job and hands the outcome to the caller's LoadDone. StartLoad lists the job and
 * posts Begin, which picks a source: a resource handler or a built-in loader. A handler drives the
 * job through JobCallback, whose Continue leads to OnContinue for the headers and then ReadSome
 * for the body; a redirect sends the job back to Begin. Success, failure and cancel meet in
 * Finish, which acts once and takes the job off the list. BodyText and ErrorText turn an outcome
 * into text.
 */
#include "ResourceLoader.h"

#include <mutex>

#include "Engine.h"
#include "Text/Utf.h"
#include "Win/Handle.h"
#include "engine/CefClient.h"
#include "pageload/NetworkFetch.h"
#include "pageload/UrlText.h"

namespace standin {

// One request on its way through the pipeline. Its steps run on the I/O thread; Cancel may come
// from any thread.
class LoadJob : public std::enable_shared_from_this<LoadJob> {
 public:
  LoadJob(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
          LoadDone done)
      : browser_(browser), frame_(frame), request_(request), done_(std::move(done)) {}

  void Begin();  // I/O
  // The flag is set at once so that a Begin still queued does nothing; the rest is posted because
  // handler_ and finished_ are worked on by the I/O thread. The posted task holds the job, and its
  // Finish does nothing if the job ended first.
  void Cancel() {
    cancelled_ = true;
    auto self = shared_from_this();
    Engine::Get().PostIo([self] {
      if (self->handler_) self->handler_->Cancel();
      self->Finish(ERR_ABORTED);
    });
  }
  // Steps of a resource handler, resumed by its callback.
  void OnContinue();
  void Finish(int error);

 private:
  void UseHandler(CefRefPtr<CefResourceHandler> handler);
  void ReadSome();
  void LoadBuiltIn(const std::wstring& scheme);

  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  CefRefPtr<CefRequest> request_;
  LoadDone done_;
  std::atomic<bool> cancelled_{false};
  CefRefPtr<CefResourceHandler> handler_;
  CefRefPtr<CefCallback> callback_;
  bool headersDone_ = false;
  bool reading_ = false;
  // -1 while the length is unknown; otherwise the body size at which ReadSome stops.
  int64 expected_ = -1;
  int redirects_ = 0;
  pageload::LoadResult result_;
  bool finished_ = false;
};

namespace {

// The callback handed to a resource handler; resumes its job on the I/O thread.
class JobCallback : public CefCallback {
 public:
  // Weak, because a handler may keep the callback after the job has ended; Continue then finds no
  // job and does nothing. A strong pointer would also make a cycle, as the job holds the callback.
  explicit JobCallback(std::weak_ptr<LoadJob> job) : job_(std::move(job)) {}
  void Continue() override {
    auto job = job_;
    Engine::Get().PostIo([job] {
      if (auto j = job.lock()) j->OnContinue();
    });
  }
  void Cancel() override {
    if (auto j = job_.lock()) j->Cancel();
  }

 private:
  std::weak_ptr<LoadJob> job_;
  IMPLEMENT_REFCOUNTING(JobCallback)
};

std::wstring MimeOfPath(const std::wstring& path) {
  // The last dot or slash decides: "page.HTML" gives ".html", while "dir.js\readme" gives
  // "\readme", which matches nothing and falls to the default type. A path with none of these
  // characters gives an empty extension.
  std::wstring ext = path.substr(
      path.find_last_of(L".\\/") == std::wstring::npos ? path.size() : path.find_last_of(L".\\/"));
  for (auto& c : ext) c = text::AsciiLower(c);
  if (ext == L".html" || ext == L".htm") return L"text/html";
  if (ext == L".js") return L"application/javascript";
  if (ext == L".css") return L"text/css";
  if (ext == L".json") return L"application/json";
  if (ext == L".png") return L"image/png";
  if (ext == L".gif") return L"image/gif";
  if (ext == L".jpg" || ext == L".jpeg") return L"image/jpeg";
  if (ext == L".txt") return L"text/plain";
  return L"application/octet-stream";
}

// Keeps jobs alive while they run (a job's owner may drop its handle).
std::mutex gJobsMutex;
// Callers hold gJobsMutex while they use the returned reference.
std::vector<LoadJobPtr>& LiveJobs() {
  static std::vector<LoadJobPtr> jobs;
  return jobs;
}
void Forget(LoadJob* job) {
  // Declared before the lock and so destroyed after it: if this is the last reference, the job's
  // destructor runs with the mutex free.
  LoadJobPtr keep;  // destroyed outside the lock
  std::lock_guard lock(gJobsMutex);
  auto& jobs = LiveJobs();
  for (auto it = jobs.begin(); it != jobs.end(); ++it) {
    if (it->get() == job) {
      keep = *it;
      jobs.erase(it);
      break;
    }
  }
}

}  // namespace

// Runs for the first URL and again after each redirect, so a new hop is recorded in loadedUrls and
// put to the client and the factories afresh. A cancelled job needs no Finish here, since Cancel
// posts its own.
void LoadJob::Begin() {
  if (cancelled_ || finished_) return;
  std::wstring url = pageload::CanonicalUrl(request_->GetURL().ToWString());
  request_->SetURL(url);
  result_.url = url;
  Engine::Get().WithRecords([&](Records& r) { r.loadedUrls.push_back(url); });
  auto b = browser_;
  CefRefPtr<CefRequestHandler> rh;
  if (b) {
    if (auto host = b->GetHost()) {
      if (auto client = host->GetClient()) rh = client->GetRequestHandler();
    }
  }
  if (rh && rh->OnBeforeResourceLoad(browser_, frame_, request_)) return Finish(ERR_ABORTED);
  CefRefPtr<CefResourceHandler> handler;
  if (rh) handler = rh->GetResourceHandler(browser_, frame_, request_);
  std::wstring scheme = pageload::UrlScheme(url);
  if (!handler) {
    if (auto factory = Engine::Get().FindFactory(scheme, pageload::UrlHost(url)))
      handler = factory->Create(browser_, frame_, scheme, request_);
  }
  if (handler) return UseHandler(handler);
  LoadBuiltIn(scheme);
}

void LoadJob::UseHandler(CefRefPtr<CefResourceHandler> handler) {
  // Set up before ProcessRequest, since a handler may call Continue from inside it. After a
  // redirect the flags still hold the previous handler's values; a headersDone_ left true would
  // make OnContinue skip the new handler's headers.
  handler_ = handler;
  callback_ = new JobCallback(weak_from_this());
  headersDone_ = false;
  reading_ = false;
  if (!handler_->ProcessRequest(request_, callback_)) Finish(ERR_ABORTED);
}

void LoadJob::OnContinue() {
  if (finished_ || !handler_) return;
  if (!headersDone_) {
    headersDone_ = true;
    result_.response = CefResponse::Create();
    CefString redirect;
    expected_ = -1;
    handler_->GetResponseHeaders(result_.response, expected_, redirect);
    if (!redirect.empty()) {
      // Twenty redirects are followed; the twenty-first ends the load.
      if (++redirects_ > 20) return Finish(ERR_TOO_MANY_REDIRECTS);
      std::wstring target = pageload::ResolveUrl(result_.url, redirect.ToWString());
      // Dropped first, because Begin may choose a loader without a handler, and Cancel or a late
      // Continue must not reach the old one.
      handler_ = nullptr;
      request_->SetURL(target);
      return Begin();
    }
    // A status the handler left unset stays 0, as the engine reports it (a failed request that
    // a handler answers without content reads as status 0, not as a success).
    // The page sees the handler's MIME type as the Content-Type header.
    if (result_.response->GetHeader(L"Content-Type").empty() &&
        !result_.response->GetMimeType().empty()) {
      CefResponse::HeaderMap headers;
      // SetHeaderMap takes the whole map, so the handler's own headers are read first and kept.
      result_.response->GetHeaderMap(headers);
      headers.emplace(L"Content-Type", result_.response->GetMimeType());
      result_.response->SetHeaderMap(headers);
    }
  }
  ReadSome();
}

void LoadJob::ReadSome() {
  if (reading_) return;
  reading_ = true;
  char buf[32768];
  for (;;) {
    if (finished_) return;
    if (expected_ >= 0 && int64(result_.body.size()) >= expected_) break;
    int n = 0;
    // With expected_ at 40000, the first call asks for at most 32768 bytes and, if that is filled,
    // the next for 7232; the loop then stops without asking again. With no known length it runs
    // until ReadResponse returns false.
    int want = expected_ >= 0
                   ? int(std::min<int64>(sizeof buf, expected_ - int64(result_.body.size())))
                   : int(sizeof buf);
    if (!handler_->ReadResponse(buf, want, n, callback_)) break;
    if (n <= 0) {  // the handler calls Continue when more data is ready
      // Cleared so that the next OnContinue can enter the loop again; the body read so far stays
      // in result_.
      reading_ = false;
      return;
    }
    result_.body.append(buf, n);
  }
  reading_ = false;
  Finish(ERR_NONE);
}

void LoadJob::LoadBuiltIn(const std::wstring& scheme) {
  if (scheme == L"about") {
    result_.response = CefResponse::Create();
    result_.response->SetStatus(200);
    result_.response->SetMimeType(L"text/html");
    return Finish(ERR_NONE);
  }
  if (scheme == L"file") {
    std::wstring path = pageload::FileUrlToPath(result_.url);
    win::UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!f)
      return Finish(GetLastError() == ERROR_ACCESS_DENIED ? ERR_ACCESS_DENIED : ERR_FILE_NOT_FOUND);
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n) result_.body.append(buf, n);
    result_.response = CefResponse::Create();
    result_.response->SetStatus(200);
    result_.response->SetStatusText(L"OK");
    result_.response->SetMimeType(MimeOfPath(path));
    return Finish(ERR_NONE);
  }
  if (scheme == L"http" || scheme == L"https") {
    auto self = shared_from_this();
    bool ignore = Engine::Get().Settings().ignore_certificate_errors != 0;
    Engine::Get().PostNetwork([self, ignore] {
      // The fetch fills a result of its own, since result_ is used on the I/O thread; the shared
      // pointer carries it across without copying the body.
      auto r = std::make_shared<pageload::LoadResult>(
          pageload::FetchFromNetwork(self->request_, ignore, self->cancelled_));
      Engine::Get().PostIo([self, r] {
        // A cancel may have finished the job while the fetch ran; the late result is then dropped.
        if (self->finished_) return;
        self->result_ = std::move(*r);
        self->Finish(self->result_.error);
      });
    });
    return;
  }
  Finish(ERR_UNKNOWN_URL_SCHEME);
}

void LoadJob::Finish(int error) {
  if (finished_) return;
  finished_ = true;
  result_.error = error;
  handler_ = nullptr;
  callback_ = nullptr;
  // Moved to a local so that what the callback captured is released when Finish returns, even if
  // someone still holds the job.
  LoadDone done = std::move(done_);
  if (done) done(std::move(result_));
  Forget(this);
}

LoadJobPtr StartLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     CefRefPtr<CefRequest> request, LoadDone done) {
  auto job = std::make_shared<LoadJob>(browser, frame, request, std::move(done));
  {
    // Listed before posting: a job that finished first would find nothing to forget and then stay
    // listed for good. The lock ends before the post because Finish takes the same mutex through
    // Forget.
    std::lock_guard lock(gJobsMutex);
    LiveJobs().push_back(job);
  }
  if (!Engine::Get().PostIo([job] { job->Begin(); }))
    job->Finish(ERR_ABORTED);  // the engine is stopping
  return job;
}

void CancelLoad(const LoadJobPtr& job) {
  if (job) job->Cancel();
}

std::wstring ErrorText(int code) {
  static const std::pair<int, const wchar_t*> kNames[] = {
      {ERR_FAILED, L"FAILED"},
      {ERR_ABORTED, L"ABORTED"},
      {ERR_FILE_NOT_FOUND, L"FILE_NOT_FOUND"},
      {ERR_TIMED_OUT, L"TIMED_OUT"},
      {ERR_ACCESS_DENIED, L"ACCESS_DENIED"},
      {ERR_CONNECTION_CLOSED, L"CONNECTION_CLOSED"},
      {ERR_CONNECTION_RESET, L"CONNECTION_RESET"},
      {ERR_CONNECTION_REFUSED, L"CONNECTION_REFUSED"},
      {ERR_CONNECTION_FAILED, L"CONNECTION_FAILED"},
      {ERR_NAME_NOT_RESOLVED, L"NAME_NOT_RESOLVED"},
      {ERR_SSL_PROTOCOL_ERROR, L"SSL_PROTOCOL_ERROR"},
      {ERR_CERT_COMMON_NAME_INVALID, L"CERT_COMMON_NAME_INVALID"},
      {ERR_CERT_DATE_INVALID, L"CERT_DATE_INVALID"},
      {ERR_CERT_AUTHORITY_INVALID, L"CERT_AUTHORITY_INVALID"},
      {ERR_CERT_REVOKED, L"CERT_REVOKED"},
      {ERR_CERT_INVALID, L"CERT_INVALID"},
      {ERR_INVALID_URL, L"INVALID_URL"},
      {ERR_UNKNOWN_URL_SCHEME, L"UNKNOWN_URL_SCHEME"},
      {ERR_TOO_MANY_REDIRECTS, L"TOO_MANY_REDIRECTS"},
      {ERR_INVALID_RESPONSE, L"INVALID_RESPONSE"},
      {ERR_EMPTY_RESPONSE, L"EMPTY_RESPONSE"},
  };
  for (auto& [c, n] : kNames)
    if (c == code) return std::wstring(L"net::ERR_") + n;
  // Also the answer for ERR_NONE, which has no entry.
  return L"net::ERR_FAILED";
}

std::wstring BodyText(const pageload::LoadResult& r) {
  // The header and the first 1024 body bytes are searched as one lower-case string, so either may
  // name the charset: "text/html; charset=GBK" is enough.
  std::string lower;
  std::wstring type = r.response ? r.response->GetHeader(L"Content-Type").ToWString() : L"";
  for (wchar_t c : type) lower += char(text::AsciiLower(char(c & 0x7F)));
  for (size_t i = 0; i < r.body.size() && i < 1024; ++i) lower += text::AsciiLower(r.body[i]);
  bool gbk = lower.find("charset=gbk") != std::string::npos ||
             lower.find("charset=gb2312") != std::string::npos ||
             lower.find("charset=\"gbk\"") != std::string::npos ||
             lower.find("charset=\"gb2312\"") != std::string::npos;
  if (gbk) {
    // The first call only counts: "A" and one two-byte character are 3 bytes and give n = 2. The
    // length is passed in, so no terminator is counted.
    int n = MultiByteToWideChar(936, 0, r.body.data(), int(r.body.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(936, 0, r.body.data(), int(r.body.size()), w.data(), n);
    return w;
  }
  std::string_view body = r.body;
  // The UTF-8 byte order mark is cut off so that it does not become a character at the start of
  // the text.
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  return text::Utf8ToWide(body);
}

}  // namespace standin

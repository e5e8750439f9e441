// The stand-in's URL requests: loads through the resource pipeline for the application.
#include "URLRequestImpl.h"

#include <algorithm>
#include <atomic>

#include "Engine.h"
#include "ResourceLoader.h"
#include "engine/values/ValueObjects.h"

namespace standin {
namespace {

// Work of a CefURLRequest; client calls arrive on the creating thread (UI, I/O or render;
// any other thread gets them on the I/O thread).
class URLRequestImpl : public CefURLRequest {
 public:
  URLRequestImpl(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client)
      : request_(request), client_(client) {
    Engine& e = Engine::Get();
    thread_ = e.OnUi() ? TID_UI : e.OnRender() ? TID_RENDERER : TID_IO;
  }
  void Start() {
    CefRefPtr<URLRequestImpl> self(this);
    job_ = StartLoad(nullptr, nullptr, request_, [self](pageload::LoadResult&& r) {
      auto result = std::make_shared<pageload::LoadResult>(std::move(r));
      OnThread(self->thread_, [self, result] { self->Complete(*result); });
    });
  }
  CefRefPtr<CefRequest> GetRequest() override { return request_; }
  CefRefPtr<CefURLRequestClient> GetClient() override { return client_; }
  Status GetRequestStatus() override { return status_; }
  ErrorCode GetRequestError() override { return error_; }
  CefRefPtr<CefResponse> GetResponse() override { return response_; }
  void Cancel() override { CancelLoad(job_); }

 private:
  static void OnThread(CefThreadId tid, std::function<void()> f) {
    Engine& e = Engine::Get();
    if (tid == TID_UI)
      e.PostUi(std::move(f));
    else if (tid == TID_RENDERER)
      e.PostRender(std::move(f));
    else
      e.PostIo(std::move(f));
  }
  void Complete(const pageload::LoadResult& r) {
    response_ = r.response ? r.response : values::NewResponse();
    error_ = cef_errorcode_t(r.error);
    status_ = r.error == ERR_NONE ? UR_SUCCESS : r.error == ERR_ABORTED ? UR_CANCELED : UR_FAILED;
    if (!client_) return;
    uint64_t total = r.body.size();
    if (r.error == ERR_NONE) {
      if (!(request_->GetFlags() & UR_FLAG_NO_DOWNLOAD_DATA)) {
        for (size_t pos = 0; pos < r.body.size(); pos += 32768) {
          size_t n = std::min<size_t>(32768, r.body.size() - pos);
          client_->OnDownloadProgress(this, pos + n, total);
          client_->OnDownloadData(this, r.body.data() + pos, n);
        }
      }
    }
    client_->OnRequestComplete(this);
  }

  CefRefPtr<CefRequest> request_;
  CefRefPtr<CefURLRequestClient> client_;
  CefThreadId thread_;
  LoadJobPtr job_;
  std::atomic<Status> status_{UR_IO_PENDING};
  std::atomic<ErrorCode> error_{ERR_NONE};
  CefRefPtr<CefResponse> response_;
  IMPLEMENT_REFCOUNTING(URLRequestImpl)
};

}  // namespace

CefRefPtr<CefURLRequest> StartURLRequest(CefRefPtr<CefRequest> request,
                                         CefRefPtr<CefURLRequestClient> client) {
  if (!request || !Engine::Get().Initialized()) return nullptr;
  // Started through the one reference that is returned: a second, temporary reference
  // released here would only add a count that falls back at once.
  auto* impl = new URLRequestImpl(request, client);
  CefRefPtr<CefURLRequest> r = impl;
  impl->Start();
  return r;
}

}  // namespace standin

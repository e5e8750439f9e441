#include "frame/PageScripts.h"

#include "Text/Utf.h"
#include "engine/CefUrlRequest.h"

namespace frame {
namespace {

// Answers the engine once the script has been loaded for the frame; the body it gives the
// page is empty.
class TPageScriptHandler final : public CefResourceHandler, public CefURLRequestClient {
 public:
  TPageScriptHandler(CefRefPtr<CefRequest> request, ResourceDataPtr record)
      : request_(request), record_(std::move(record)) {}

  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) override {
    callback_ = callback;
    CefRefPtr<CefRequest> copy = CefRequest::Create();
    copy->SetURL(request_->GetURL());
    copy->SetMethod(L"GET");
    load_ = CefURLRequest::Create(copy, this);
    return load_ != nullptr;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override {
    response->SetStatus(200);
    response->SetMimeType(L"text/plain");
    length = 0;
  }
  bool ReadResponse(void*, int, int& bytes_read, CefRefPtr<CefCallback>) override {
    bytes_read = 0;
    return false;
  }
  void Cancel() override {
    if (load_) load_->Cancel();
  }

  void OnRequestComplete(CefRefPtr<CefURLRequest> request) override {
    if (request->GetRequestStatus() == UR_SUCCESS) {
      const int status = request->GetResponse() ? request->GetResponse()->GetStatus() : 0;
      if (status >= 200 && status < 300) record_->text = body_;
    }
    record_->finished = true;
    if (callback_) callback_->Continue();
    load_ = nullptr;
  }
  void OnUploadProgress(CefRefPtr<CefURLRequest>, uint64_t, uint64_t) override {}
  void OnDownloadProgress(CefRefPtr<CefURLRequest>, uint64_t, uint64_t) override {}
  void OnDownloadData(CefRefPtr<CefURLRequest>, const void* data, size_t n) override {
    body_.append(static_cast<const char*>(data), n);
  }

 private:
  CefRefPtr<CefRequest> request_;
  ResourceDataPtr record_;
  CefRefPtr<CefCallback> callback_;
  CefRefPtr<CefURLRequest> load_;
  std::string body_;
  IMPLEMENT_REFCOUNTING(TPageScriptHandler)
};

}  // namespace

void TResourceDataList::Add(ResourceDataPtr record) {
  std::lock_guard lock(m_);
  items_.push_back(std::move(record));
}

void TResourceDataList::Clear() {
  std::vector<ResourceDataPtr> dropped;
  std::lock_guard lock(m_);
  dropped.swap(items_);
}

std::vector<ResourceDataPtr> TResourceDataList::Items() {
  std::lock_guard lock(m_);
  return items_;
}

bool IsPageScriptRequest(CefRefPtr<CefRequest> request) {
  if (request->GetResourceType() != RT_SCRIPT) return false;
  std::wstring url = request->GetURL().ToWString();
  const size_t cut = url.find_first_of(L"?#");
  if (cut != std::wstring::npos) url.resize(cut);
  if (url.size() < 4) return false;
  return text::WideEqualsNoCase(std::wstring_view(url).substr(url.size() - 4), L".pas");
}

CefRefPtr<CefResourceHandler> NewPageScriptHandler(CefRefPtr<CefRequest> request,
                                                   ResourceDataPtr record) {
  return new TPageScriptHandler(request, std::move(record));
}

}  // namespace frame

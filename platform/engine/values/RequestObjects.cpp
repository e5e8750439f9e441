// Request, post data and response objects of the stand-ins.
#include <cstring>
#include <mutex>
#include <string>

#include "engine/values/ValueObjects.h"
#include "Text/Utf.h"

namespace values {
namespace {

// One piece of a request body. type_ says which of bytes_ and file_ is meaningful; each setter
// first clears both, so a file element reports 0 bytes and a byte element has an empty file name.
class PostDataElementImpl : public CefPostDataElement {
 public:
  bool IsReadOnly() override { return false; }
  void SetToEmpty() override {
    type_ = PDE_TYPE_EMPTY;
    bytes_.clear();
    file_.clear();
  }
  void SetToFile(const CefString& fileName) override {
    SetToEmpty();
    // Must follow SetToEmpty, which resets the type as well as the data.
    type_ = PDE_TYPE_FILE;
    file_ = fileName;
  }
  void SetToBytes(size_t size, const void* bytes) override {
    SetToEmpty();
    type_ = PDE_TYPE_BYTES;
    // With a null pointer the element still becomes a bytes element, but holds 0 bytes whatever
    // size says.
    if (bytes) bytes_.assign(static_cast<const char*>(bytes), size);
  }
  cef_postdataelement_type_t GetType() override { return type_; }
  CefString GetFile() override { return file_; }
  size_t GetBytesCount() override { return bytes_.size(); }
  size_t GetBytes(size_t size, void* bytes) override {
    // Copies from the start on each call and cuts to the buffer: 10 stored bytes and a size of 4
    // give 4. A null buffer receives nothing, yet the count is still returned.
    size_t n = std::min(size, bytes_.size());
    if (bytes && n) std::memcpy(bytes, bytes_.data(), n);
    return n;
  }

 private:
  cef_postdataelement_type_t type_ = PDE_TYPE_EMPTY;
  std::string bytes_;
  CefString file_;
  IMPLEMENT_REFCOUNTING(PostDataElementImpl)
};

// An ordered list of references to elements. The elements are shared with whoever added or fetched
// them, so changing one is visible through this object too.
class PostDataImpl : public CefPostData {
 public:
  bool IsReadOnly() override { return false; }
  size_t GetElementCount() override { return elements_.size(); }
  // Replaces whatever the caller's vector held.
  void GetElements(ElementVector& elements) override { elements = elements_; }
  bool RemoveElement(CefRefPtr<CefPostDataElement> element) override {
    for (auto it = elements_.begin(); it != elements_.end(); ++it) {
      // Matches by object identity, not by content, and removes only the first hit: an element
      // added twice is still there once. Returning right after the erase matters, because erase
      // invalidates the iterator.
      if (it->get() == element.get()) {
        elements_.erase(it);
        return true;
      }
    }
    return false;
  }
  bool AddElement(CefRefPtr<CefPostDataElement> element) override {
    // Nulls are refused here, so users of the list can call its elements without a check.
    if (!element) return false;
    elements_.push_back(element);
    return true;
  }
  void RemoveElements() override { elements_.clear(); }

 private:
  ElementVector elements_;
  IMPLEMENT_REFCOUNTING(PostDataImpl)
};

// Guards its fields: the engine reads a request on its I/O thread while its creator may still
// hold it.
class RequestImpl : public CefRequest {
  template <class F>
  auto Locked(F f) {
    // The lock is held until f has returned, so getters copy the field out while it is protected.
    // The mutex is not recursive: f must not call another method of this class that locks.
    std::lock_guard lock(m_);
    return f();
  }

 public:
  bool IsReadOnly() override { return false; }
  CefString GetURL() override {
    return Locked([&] { return url_; });
  }
  void SetURL(const CefString& url) override {
    Locked([&] { url_ = url; });
  }
  CefString GetMethod() override {
    return Locked([&] { return method_; });
  }
  void SetMethod(const CefString& method) override {
    Locked([&] { method_ = method; });
  }
  CefRefPtr<CefPostData> GetPostData() override {
    // The lock covers the pointer only. The post data behind it is shared with the caller and must
    // not be changed while another thread reads it.
    return Locked([&] { return post_; });
  }
  void SetPostData(CefRefPtr<CefPostData> postData) override {
    Locked([&] { post_ = postData; });
  }
  void GetHeaderMap(HeaderMap& headerMap) override {
    Locked([&] { headerMap = headers_; });
  }
  void SetHeaderMap(const HeaderMap& headerMap) override {
    Locked([&] { headers_ = headerMap; });
  }
  void Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> postData,
           const HeaderMap& headerMap) override {
    // All four fields change under a single lock, so no reader can come between the new URL and
    // the old method. Flags, first party and resource type keep their values.
    Locked([&] {
      url_ = url;
      method_ = method;
      post_ = postData;
      headers_ = headerMap;
    });
  }
  int GetFlags() override {
    return Locked([&] { return flags_; });
  }
  void SetFlags(int flags) override {
    Locked([&] { flags_ = flags; });
  }
  CefString GetFirstPartyForCookies() override {
    return Locked([&] { return firstParty_; });
  }
  void SetFirstPartyForCookies(const CefString& url) override {
    Locked([&] { firstParty_ = url; });
  }
  cef_resource_type_t GetResourceType() override {
    return Locked([&] { return type_; });
  }
  cef_transition_type_t GetTransitionType() override { return TT_EXPLICIT; }
  // Not part of the CefRequest interface; the free SetResourceType at the end reaches it through a
  // cast.
  void SetResourceType(cef_resource_type_t type) {
    Locked([&] { type_ = type; });
  }

 private:
  std::mutex m_;
  CefString url_;
  // A request whose method is never set is a GET.
  CefString method_ = L"GET";
  CefRefPtr<CefPostData> post_;
  HeaderMap headers_;
  int flags_ = 0;
  CefString firstParty_;
  cef_resource_type_t type_ = RT_SUB_RESOURCE;
  IMPLEMENT_REFCOUNTING(RequestImpl)
};

// Takes no lock, unlike RequestImpl, so a response must not be changed on one thread while another
// uses it.
class ResponseImpl : public CefResponse {
 public:
  bool IsReadOnly() override { return false; }
  int GetStatus() override { return status_; }
  void SetStatus(int status) override { status_ = status; }
  CefString GetStatusText() override { return statusText_; }
  void SetStatusText(const CefString& statusText) override { statusText_ = statusText; }
  CefString GetMimeType() override { return mime_; }
  void SetMimeType(const CefString& mimeType) override { mime_ = mimeType; }
  CefString GetHeader(const CefString& name) override {
    // Scans the entries because the comparison ignores case: "content-type" finds "Content-Type".
    // The first match in map order wins, and a missing header gives an empty string, just like a
    // header with an empty value.
    for (auto& [k, v] : headers_) {
      if (text::WideEqualsNoCase(k.view(), name.view())) return v;
    }
    return {};
  }
  void GetHeaderMap(HeaderMap& headerMap) override { headerMap = headers_; }
  void SetHeaderMap(const HeaderMap& headerMap) override { headers_ = headerMap; }

 private:
  int status_ = 0;
  CefString statusText_;
  CefString mime_;
  HeaderMap headers_;
  IMPLEMENT_REFCOUNTING(ResponseImpl)
};

}  // namespace

CefRefPtr<CefPostDataElement> NewPostDataElement() { return new PostDataElementImpl; }
CefRefPtr<CefPostData> NewPostData() { return new PostDataImpl; }
CefRefPtr<CefRequest> NewRequest() { return new RequestImpl; }
CefRefPtr<CefResponse> NewResponse() { return new ResponseImpl; }

void SetResourceType(const CefRefPtr<CefRequest>& request, cef_resource_type_t type) {
  // Does nothing for a null request or for a CefRequest implemented by another class, since the
  // cast then yields null.
  if (auto* own = dynamic_cast<RequestImpl*>(request.get())) own->SetResourceType(type);
}

}  // namespace values

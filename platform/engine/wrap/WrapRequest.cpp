// Requests, post data, responses, resource handlers, URL requests and the cookie manager across
// the engine boundary.
#include <vector>

#include "engine/wrap/WrapConvert.h"

namespace wrap {
namespace {

// Carries requests, responses, handlers and cookie operations over the engine's C boundary in both
// directions. A CToCpp class presents a C structure as a C++ interface, and its methods reach the
// structure's function pointers, mostly through WRAP_CALL. The FillCppToC overloads go the other
// way, filling a structure's slots with functions that lead to a C++ object's methods. The
// NewCToCpp overloads choose the wrapper class from the structure's type. A method that crosses
// both ways is therefore bound twice, and both places must name the same C member. Post data
// elements are listed by hand-written code, because a count and an array stand for one vector.
class PostDataElementCToCpp final : public CToCpp<cef_post_data_element_t> {
 public:
  using CToCpp::CToCpp;
  bool IsReadOnly() override { return WRAP_CALL(bool, is_read_only); }
  void SetToEmpty() override { WRAP_CALL(void, set_to_empty); }
  void SetToFile(const CefString& fileName) override { WRAP_CALL(void, set_to_file, fileName); }
  // The size travels with the pointer because the bytes are raw and need not end in a zero.
  // Neither argument is converted, so `bytes` must point to at least `size` readable bytes during
  // the call.
  void SetToBytes(size_t size, const void* bytes) override {
    WRAP_CALL(void, set_to_bytes, size, bytes);
  }
  cef_postdataelement_type_t GetType() override {
    return WRAP_CALL(cef_postdataelement_type_t, get_type);
  }
  CefString GetFile() override { return WRAP_CALL(CefString, get_file); }
  size_t GetBytesCount() override { return WRAP_CALL(size_t, get_bytes_count); }
  // The caller supplies the buffer and `size` is its capacity, so GetBytesCount is the way to size
  // it beforehand. The returned number, not `size`, tells how much of the buffer was filled.
  size_t GetBytes(size_t size, void* bytes) override {
    return WRAP_CALL(size_t, get_bytes, size, bytes);
  }
};

// Wraps the engine's post data. Elements cross as structures of their own, so the methods that
// take or return them also depend on the conversions for cef_post_data_element_t.
class PostDataCToCpp final : public CToCpp<cef_post_data_t> {
 public:
  using CToCpp::CToCpp;
  bool IsReadOnly() override { return WRAP_CALL(bool, is_read_only); }
  size_t GetElementCount() override { return WRAP_CALL(size_t, get_element_count); }
  void GetElements(ElementVector& elements) override {
    // Clearing comes before the early return, so a missing function or an empty body leaves an
    // empty vector and not the elements of an earlier call.
    elements.clear();
    // The function pointer is fetched by hand because the C call wants a count and an array, which
    // WRAP_CALL cannot derive from one vector argument.
    const auto fn = Member<&cef_post_data_t::get_elements>(Raw(), "get_elements");
    const size_t count = GetElementCount();
    // With nothing to call or nothing to fetch, no array is requested from the engine.
    if (!fn || count == 0) return;
    // The count goes in by address, so the callee can report how many entries it really wrote.
    const auto fill = [&](size_t* n, cef_post_data_element_t** out) { fn(Raw(), n, out); };
    // For a body of three elements, count is 3, ReadArray is asked for three pointers, and each
    // one it returns is wrapped by FromC and appended in the same order.
    for (cef_post_data_element_t* e : ReadArray<cef_post_data_element_t*>(count, fill))
      elements.push_back(FromC(e));
  }
  bool RemoveElement(CefRefPtr<CefPostDataElement> element) override {
    return WRAP_CALL(bool, remove_element, element);
  }
  bool AddElement(CefRefPtr<CefPostDataElement> element) override {
    return WRAP_CALL(bool, add_element, element);
  }
  void RemoveElements() override { WRAP_CALL(void, remove_elements); }
};

// Wraps an engine request. Text, post data and header maps have different forms on the two sides
// and are converted on the way, while flags and enumerations cross as plain numbers.
class RequestCToCpp final : public CToCpp<cef_request_t> {
 public:
  using CToCpp::CToCpp;
  bool IsReadOnly() override { return WRAP_CALL(bool, is_read_only); }
  CefString GetURL() override { return WRAP_CALL(CefString, get_url); }
  void SetURL(const CefString& url) override { WRAP_CALL(void, set_url, url); }
  CefString GetMethod() override { return WRAP_CALL(CefString, get_method); }
  void SetMethod(const CefString& method) override { WRAP_CALL(void, set_method, method); }
  CefRefPtr<CefPostData> GetPostData() override {
    return WRAP_CALL(CefRefPtr<CefPostData>, get_post_data);
  }
  void SetPostData(CefRefPtr<CefPostData> postData) override {
    WRAP_CALL(void, set_post_data, postData);
  }
  // Out marks the map as a result: the C function fills a string multimap handle, whose entries
  // must be brought back into `headerMap` after the call. SetHeaderMap passes its map without Out
  // because it is input only.
  void GetHeaderMap(HeaderMap& headerMap) override {
    WRAP_CALL(void, get_header_map, Out(headerMap));
  }
  void SetHeaderMap(const HeaderMap& headerMap) override {
    WRAP_CALL(void, set_header_map, headerMap);
  }
  // Passes all four parts in one engine call, in the order of the C member's parameters. URL and
  // method are both strings, so exchanging them would still compile.
  void Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> postData,
           const HeaderMap& headerMap) override {
    WRAP_CALL(void, set, url, method, postData, headerMap);
  }
  int GetFlags() override { return WRAP_CALL(int, get_flags); }
  void SetFlags(int flags) override { WRAP_CALL(void, set_flags, flags); }
  CefString GetFirstPartyForCookies() override {
    return WRAP_CALL(CefString, get_first_party_for_cookies);
  }
  void SetFirstPartyForCookies(const CefString& url) override {
    WRAP_CALL(void, set_first_party_for_cookies, url);
  }
  cef_resource_type_t GetResourceType() override {
    return WRAP_CALL(cef_resource_type_t, get_resource_type);
  }
  cef_transition_type_t GetTransitionType() override {
    return WRAP_CALL(cef_transition_type_t, get_transition_type);
  }
};

class ResponseCToCpp final : public CToCpp<cef_response_t> {
 public:
  using CToCpp::CToCpp;
  bool IsReadOnly() override { return WRAP_CALL(bool, is_read_only); }
  int GetStatus() override { return WRAP_CALL(int, get_status); }
  void SetStatus(int status) override { WRAP_CALL(void, set_status, status); }
  CefString GetStatusText() override { return WRAP_CALL(CefString, get_status_text); }
  void SetStatusText(const CefString& statusText) override {
    WRAP_CALL(void, set_status_text, statusText);
  }
  CefString GetMimeType() override { return WRAP_CALL(CefString, get_mime_type); }
  void SetMimeType(const CefString& mimeType) override { WRAP_CALL(void, set_mime_type, mimeType); }
  CefString GetHeader(const CefString& name) override {
    return WRAP_CALL(CefString, get_header, name);
  }
  void GetHeaderMap(HeaderMap& headerMap) override {
    WRAP_CALL(void, get_header_map, Out(headerMap));
  }
  void SetHeaderMap(const HeaderMap& headerMap) override {
    WRAP_CALL(void, set_header_map, headerMap);
  }
};

// Lets the receiver of an asynchronous operation resume or abandon it later. The C member is
// called `cont` because `continue` is a reserved word in C.
class CallbackCToCpp final : public CToCpp<cef_callback_t> {
 public:
  using CToCpp::CToCpp;
  void Continue() override { WRAP_CALL(void, cont); }
  void Cancel() override { WRAP_CALL(void, cancel); }
};

class CompletionHandlerCToCpp final : public CToCpp<cef_completion_handler_t> {
 public:
  using CToCpp::CToCpp;
  void OnComplete() override { WRAP_CALL(void, on_complete); }
};

// Wraps a resource handler that comes from the other side as a C structure. Requests, responses
// and callbacks given to it are C++ objects here and are converted for each call.
class ResourceHandlerCToCpp final : public CToCpp<cef_resource_handler_t> {
 public:
  using CToCpp::CToCpp;
  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override {
    return WRAP_CALL(bool, process_request, request, callback);
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length,
                          CefString& redirectUrl) override {
    // The two results travel differently: the length is a plain integer that the handler can write
    // through its address, while the redirect URL is a string structure and needs Out to be
    // converted back.
    WRAP_CALL(void, get_response_headers, response, &response_length, Out(redirectUrl));
  }
  bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read,
                    CefRefPtr<CefCallback> callback) override {
    // The data buffer is passed through untouched, so the handler writes straight into the
    // caller's memory and `bytes_to_read` is its limit. The amount written comes back through
    // `bytes_read`, separately from the boolean result.
    return WRAP_CALL(bool, read_response, data_out, bytes_to_read, &bytes_read, callback);
  }
  void Cancel() override { WRAP_CALL(void, cancel); }
};

// Create returns an interface pointer, so the C handler structure that comes back is itself
// converted, which brings ResourceHandlerCToCpp into play.
class SchemeHandlerFactoryCToCpp final : public CToCpp<cef_scheme_handler_factory_t> {
 public:
  using CToCpp::CToCpp;
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name,
                                       CefRefPtr<CefRequest> request) override {
    return WRAP_CALL(CefRefPtr<CefResourceHandler>, create, browser, frame, scheme_name, request);
  }
};

// Wraps a running URL request. The request, client and response it returns are converted from C
// structures, so callers work with C++ interfaces throughout.
class URLRequestCToCpp final : public CToCpp<cef_urlrequest_t> {
 public:
  using CToCpp::CToCpp;
  CefRefPtr<CefRequest> GetRequest() override {
    return WRAP_CALL(CefRefPtr<CefRequest>, get_request);
  }
  CefRefPtr<CefURLRequestClient> GetClient() override {
    return WRAP_CALL(CefRefPtr<CefURLRequestClient>, get_client);
  }
  Status GetRequestStatus() override { return WRAP_CALL(Status, get_request_status); }
  ErrorCode GetRequestError() override { return WRAP_CALL(ErrorCode, get_request_error); }
  CefRefPtr<CefResponse> GetResponse() override {
    return WRAP_CALL(CefRefPtr<CefResponse>, get_response);
  }
  void Cancel() override { WRAP_CALL(void, cancel); }
};

// Reports the progress and data of a URL request to a client held as a C structure. Each call
// passes the request along, so one client can tell several requests apart.
class URLRequestClientCToCpp final : public CToCpp<cef_urlrequest_client_t> {
 public:
  using CToCpp::CToCpp;
  void OnRequestComplete(CefRefPtr<CefURLRequest> request) override {
    WRAP_CALL(void, on_request_complete, request);
  }
  void OnUploadProgress(CefRefPtr<CefURLRequest> request, uint64_t current,
                        uint64_t total) override {
    // The casts change only the type name to the engine's own 64-bit alias; the values stay the
    // same.
    WRAP_CALL(void, on_upload_progress, request, uint64(current), uint64(total));
  }
  void OnDownloadProgress(CefRefPtr<CefURLRequest> request, uint64_t current,
                          uint64_t total) override {
    WRAP_CALL(void, on_download_progress, request, uint64(current), uint64(total));
  }
  void OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data,
                      size_t data_length) override {
    // The data is passed as a bare pointer with its length and is not copied here, so a client
    // that needs it after the call should keep its own copy.
    WRAP_CALL(void, on_download_data, request, data, data_length);
  }
};

class CookieManagerCToCpp final : public CToCpp<cef_cookie_manager_t> {
 public:
  using CToCpp::CToCpp;
  bool SetStoragePath(const CefString& path, bool persist_session_cookies) override {
    return WRAP_CALL(bool, set_storage_path, path, persist_session_cookies);
  }
  // The boolean is the immediate answer to the call; completion is reported separately through the
  // handler's OnComplete.
  bool FlushStore(CefRefPtr<CefCompletionHandler> handler) override {
    return WRAP_CALL(bool, flush_store, handler);
  }
  bool DeleteCookies(const CefString& url, const CefString& cookie_name) override {
    return WRAP_CALL(bool, delete_cookies, url, cookie_name);
  }
};

// The reverse of PostDataCToCpp::GetElements: it serves a C caller from a C++ post data object. It
// is written by hand because one vector result has to be spread over a count and an array.
void CEF_CALLBACK PostDataGetElements(cef_post_data_t* self, size_t* count,
                                      cef_post_data_element_t** elements) {
  win::GuardedVoid("get_elements", [&] {
    // Without the object there is nothing to list, and without the count there is nowhere to
    // report a size, so the call ends with nothing written.
    if (!self || !count) return;
    CefPostData::ElementVector list;
    // The elements are first gathered in a local vector, so the C++ method never deals with the
    // caller's array or its capacity.
    CppToC<cef_post_data_t>::ObjectOf(self)->GetElements(list);
    // FillArray receives both the count and the array, and the lambda turns each element into the
    // C structure that the caller expects.
    FillArray(list, count, elements, [](const CefRefPtr<CefPostDataElement>& e) { return ToC(e); });
  });
}

// A handler of this module lets the engine read and write cookies for its requests, as the
// engine's own default does.
int CEF_CALLBACK AllowCookie(cef_resource_handler_t*, const cef_cookie_t*) { return 1; }

}  // namespace

// These overloads differ only in the structure type, so the compiler picks the wrapper from the
// pointer passed in. A new structure type needs its own overload here, next to its class and
// FillCppToC.
CefRefPtr<CefPostDataElement> NewCToCpp(cef_post_data_element_t* s) {
  return new PostDataElementCToCpp(s);
}
CefRefPtr<CefPostData> NewCToCpp(cef_post_data_t* s) { return new PostDataCToCpp(s); }
CefRefPtr<CefRequest> NewCToCpp(cef_request_t* s) { return new RequestCToCpp(s); }
CefRefPtr<CefResponse> NewCToCpp(cef_response_t* s) { return new ResponseCToCpp(s); }
CefRefPtr<CefCallback> NewCToCpp(cef_callback_t* s) { return new CallbackCToCpp(s); }
CefRefPtr<CefCompletionHandler> NewCToCpp(cef_completion_handler_t* s) {
  return new CompletionHandlerCToCpp(s);
}
CefRefPtr<CefResourceHandler> NewCToCpp(cef_resource_handler_t* s) {
  return new ResourceHandlerCToCpp(s);
}
CefRefPtr<CefSchemeHandlerFactory> NewCToCpp(cef_scheme_handler_factory_t* s) {
  return new SchemeHandlerFactoryCToCpp(s);
}
CefRefPtr<CefURLRequest> NewCToCpp(cef_urlrequest_t* s) { return new URLRequestCToCpp(s); }
CefRefPtr<CefURLRequestClient> NewCToCpp(cef_urlrequest_client_t* s) {
  return new URLRequestClientCToCpp(s);
}
CefRefPtr<CefCookieManager> NewCToCpp(cef_cookie_manager_t* s) {
  return new CookieManagerCToCpp(s);
}

// Binds each C slot to the interface method that answers it. The slots are assigned by member
// name, so the order of these lines does not matter, but a slot left out is not set here.
void FillCppToC(cef_post_data_element_t& s) {
  using F = CefPostDataElement;
  WRAP_THUNK(s, is_read_only, F, IsReadOnly);
  WRAP_THUNK(s, set_to_empty, F, SetToEmpty);
  WRAP_THUNK(s, set_to_file, F, SetToFile);
  WRAP_THUNK(s, set_to_bytes, F, SetToBytes);
  WRAP_THUNK(s, get_type, F, GetType);
  WRAP_THUNK(s, get_file, F, GetFile);
  WRAP_THUNK(s, get_bytes_count, F, GetBytesCount);
  WRAP_THUNK(s, get_bytes, F, GetBytes);
}

void FillCppToC(cef_post_data_t& s) {
  using F = CefPostData;
  WRAP_THUNK(s, is_read_only, F, IsReadOnly);
  WRAP_THUNK(s, get_element_count, F, GetElementCount);
  // This slot takes the hand-written function in place of a WRAP_THUNK, for the same array reason
  // as in the wrapper class.
  s.get_elements = &PostDataGetElements;
  WRAP_THUNK(s, remove_element, F, RemoveElement);
  WRAP_THUNK(s, add_element, F, AddElement);
  WRAP_THUNK(s, remove_elements, F, RemoveElements);
}

void FillCppToC(cef_request_t& s) {
  using F = CefRequest;
  WRAP_THUNK(s, is_read_only, F, IsReadOnly);
  WRAP_THUNK(s, get_url, F, GetURL);
  WRAP_THUNK(s, set_url, F, SetURL);
  WRAP_THUNK(s, get_method, F, GetMethod);
  WRAP_THUNK(s, set_method, F, SetMethod);
  WRAP_THUNK(s, get_post_data, F, GetPostData);
  WRAP_THUNK(s, set_post_data, F, SetPostData);
  WRAP_THUNK(s, get_header_map, F, GetHeaderMap);
  WRAP_THUNK(s, set_header_map, F, SetHeaderMap);
  WRAP_THUNK(s, set, F, Set);
  WRAP_THUNK(s, get_flags, F, GetFlags);
  WRAP_THUNK(s, set_flags, F, SetFlags);
  WRAP_THUNK(s, get_first_party_for_cookies, F, GetFirstPartyForCookies);
  WRAP_THUNK(s, set_first_party_for_cookies, F, SetFirstPartyForCookies);
  WRAP_THUNK(s, get_resource_type, F, GetResourceType);
  WRAP_THUNK(s, get_transition_type, F, GetTransitionType);
}

void FillCppToC(cef_response_t& s) {
  using F = CefResponse;
  WRAP_THUNK(s, is_read_only, F, IsReadOnly);
  WRAP_THUNK(s, get_status, F, GetStatus);
  WRAP_THUNK(s, set_status, F, SetStatus);
  WRAP_THUNK(s, get_status_text, F, GetStatusText);
  WRAP_THUNK(s, set_status_text, F, SetStatusText);
  WRAP_THUNK(s, get_mime_type, F, GetMimeType);
  WRAP_THUNK(s, set_mime_type, F, SetMimeType);
  WRAP_THUNK(s, get_header, F, GetHeader);
  WRAP_THUNK(s, get_header_map, F, GetHeaderMap);
  WRAP_THUNK(s, set_header_map, F, SetHeaderMap);
}

void FillCppToC(cef_callback_t& s) {
  WRAP_THUNK(s, cont, CefCallback, Continue);
  WRAP_THUNK(s, cancel, CefCallback, Cancel);
}

void FillCppToC(cef_completion_handler_t& s) {
  WRAP_THUNK(s, on_complete, CefCompletionHandler, OnComplete);
}

void FillCppToC(cef_resource_handler_t& s) {
  using F = CefResourceHandler;
  WRAP_THUNK(s, process_request, F, ProcessRequest);
  WRAP_THUNK(s, get_response_headers, F, GetResponseHeaders);
  WRAP_THUNK(s, read_response, F, ReadResponse);
  // Both cookie slots share one function, since their signatures match. It returns 1 whatever the
  // cookie, so the C++ handler is not consulted.
  s.can_get_cookie = &AllowCookie;
  s.can_set_cookie = &AllowCookie;
  WRAP_THUNK(s, cancel, F, Cancel);
}

void FillCppToC(cef_scheme_handler_factory_t& s) {
  WRAP_THUNK(s, create, CefSchemeHandlerFactory, Create);
}

void FillCppToC(cef_urlrequest_t& s) {
  using F = CefURLRequest;
  WRAP_THUNK(s, get_request, F, GetRequest);
  WRAP_THUNK(s, get_client, F, GetClient);
  WRAP_THUNK(s, get_request_status, F, GetRequestStatus);
  WRAP_THUNK(s, get_request_error, F, GetRequestError);
  WRAP_THUNK(s, get_response, F, GetResponse);
  WRAP_THUNK(s, cancel, F, Cancel);
}

// These slots are what the engine calls when this module's client follows a URL request, so they
// must stay paired with the events in URLRequestClientCToCpp.
void FillCppToC(cef_urlrequest_client_t& s) {
  using F = CefURLRequestClient;
  WRAP_THUNK(s, on_request_complete, F, OnRequestComplete);
  WRAP_THUNK(s, on_upload_progress, F, OnUploadProgress);
  WRAP_THUNK(s, on_download_progress, F, OnDownloadProgress);
  WRAP_THUNK(s, on_download_data, F, OnDownloadData);
}

void FillCppToC(cef_cookie_manager_t& s) {
  using F = CefCookieManager;
  WRAP_THUNK(s, set_storage_path, F, SetStoragePath);
  WRAP_THUNK(s, flush_store, F, FlushStore);
  WRAP_THUNK(s, delete_cookies, F, DeleteCookies);
}

}  // namespace wrap

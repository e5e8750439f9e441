/*
 * Presents an engine request to a plug-in through IWebRequest and lets it issue nested requests of
 * its own. Access to the URL, method, headers, parameters and body passes through Engine(), which
 * throws once Invalidate has been called. The header map, parameter map and body are built on
 * first use and then kept. A nested request is made by NewRequest, which borrows settings from the
 * current one, and answered by Serve, which follows redirects.
 */
#include "native/WebRequest.h"

#include "native/UrlCoding.h"
#include "native/WebCall.h"
#include "native/NestedRequests.h"

namespace native {
namespace {

// Gives the caller a reference of its own: QueryInterface adds one on success, so the object
// outlives the host's pointer. A null object leaves the result null.
template <typename I, typename T>
void Hand(T* object, I** result) {
  Out(result);
  *result = nullptr;  // an out-parameter: what it held is not released
  if (object) object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(result));
}

}  // namespace

TWebRequest::TWebRequest(CefRefPtr<CefRequest> request, std::wstring paramStr,
                         CefRefPtr<CefFrame> frame, CefRefPtr<CefBrowser> browser)
    : FRequest(request), FFrame(frame), FBrowser(browser), FParamStr(std::move(paramStr)) {}

// Drops the engine request while the object itself may live on in a plug-in's hands. Later calls
// that need the engine then throw instead of reaching a request that is over.
void TWebRequest::Invalidate() {
  FValid = false;
  FRequest = nullptr;
}

CefRefPtr<CefRequest> TWebRequest::Engine() {
  if (!FValid || !FRequest) throw WebError(L"request is invalid!");
  return FRequest;
}

std::wstring TWebRequest::Url() { return Engine()->GetURL().ToWString(); }

// Copies the engine's headers once; later calls answer from that copy. The validity check runs
// first even when the map exists. The pointer returned is owned by this request, so callers that
// pass it out take a reference through Hand.
TWebStringMap* TWebRequest::Headers() {
  CefRefPtr<CefRequest> request = Engine();
  if (!FHeaderMap) {
    CefRequest::HeaderMap headers;
    request->GetHeaderMap(headers);
    TWebStringMap::Pairs pairs;
    for (auto& [k, v] : headers) pairs.emplace_back(k.ToWString(), v.ToWString());
    FHeaderMap = win::MakeComObject<TWebStringMap>(std::move(pairs));
  }
  return FHeaderMap.Get();
}

TWebStringMap* TWebRequest::Params() {
  // Called only for its check: the parameters come from FParamStr, but an invalid request must
  // refuse them too.
  Engine();
  if (!FParamMap) {
    TWebStringMap::Pairs pairs;
    // Splits at each ampersand and then at the first equals sign: a=1&b&c=x=y gives a with 1, b
    // with empty text and c with x=y. An empty item between two ampersands becomes a pair of empty
    // texts, while a trailing ampersand adds nothing. No percent-decoding happens here.
    for (std::size_t start = 0; start < FParamStr.size();) {
      std::size_t end = FParamStr.find(L'&', start);
      if (end == std::wstring::npos) end = FParamStr.size();
      const std::wstring item = FParamStr.substr(start, end - start);
      const std::size_t eq = item.find(L'=');
      pairs.emplace_back(item.substr(0, eq), eq == std::wstring::npos ? L"" : item.substr(eq + 1));
      start = end + 1;
    }
    FParamMap = win::MakeComObject<TWebStringMap>(std::move(pairs));
  }
  return FParamMap.Get();
}

// Makes sure there is an element to write to, even for a request that came without a body, because
// TWebPostData passes its changes on to that element.
TWebPostData* TWebRequest::Body() {
  CefRefPtr<CefRequest> request = Engine();
  if (!FBody) {
    CefRefPtr<CefPostData> post = request->GetPostData();
    if (!post) {
      post = CefPostData::Create();
      if (!post) throw WebError(L"the engine made no post data");
      // Attached to the request at once, so what is later written to the element travels with it.
      request->SetPostData(post);
    }
    if (post->GetElementCount() == 0) {
      CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
      if (!element) throw WebError(L"the engine made no post data element");
      post->AddElement(element);
    }
    CefPostData::ElementVector elements;
    post->GetElements(elements);
    if (elements.empty()) throw WebError(L"the engine made no post data element");
    // The body object stands for the first element and is kept, so repeated calls share one body
    // and one read position.
    FBody = win::MakeComObject<TWebPostData>(elements.front());
  }
  return FBody.Get();
}

std::wstring TWebRequest::Relative(const std::wstring& url) {
  UrlParts own;
  if (!CrackUrl(Url(), own)) throw WebError(L"Self.Url not correct!");
  return own.scheme + L"://" + own.host + own.path + L"/../" + URLEncode(url);
}

ComPtr<TWebRequest> TWebRequest::NewRequest(const std::wstring& method, const std::wstring& url,
                                            const BSTR* headers, std::int32_t headersHigh,
                                            bool relative) {
  // The caller passes the highest index of the array, not its length: -1 means no headers, 3 means
  // four texts, that is two name and value pairs. An odd count would leave a name without a value
  // and is refused.
  const std::int32_t count = headersHigh + 1;
  if (count < 0 || count % 2 != 0) throw WebError(L"the count of AHeaders is not correct!");
  if (count > 0 && !headers) throw WebError(L"the count of AHeaders is not correct!");
  CefRefPtr<CefRequest> current = Engine();
  CefRefPtr<CefRequest> request = CefRequest::Create();
  if (!request) throw WebError(L"the engine made no request");
  request->SetMethod(method);
  request->SetURL(relative ? Relative(url) : URLEncode(url));
  // The engine's header map is a multimap, so a name given twice keeps both values.
  CefRequest::HeaderMap map;
  for (std::int32_t i = 0; i < count; i += 2)
    map.emplace(web::TextOf(headers[i]), web::TextOf(headers[i + 1]));
  request->SetHeaderMap(map);
  // The nested request inherits the flags and the first party for cookies of the current one; its
  // method, URL and headers come from the arguments.
  request->SetFlags(current->GetFlags());
  request->SetFirstPartyForCookies(current->GetFirstPartyForCookies());
  // The same frame and browser go along, so the new request can be served, and can make nested
  // requests, in the same context.
  return win::MakeComObject<TWebRequest>(request, L"", FFrame, FBrowser);
}

// Serves the request until an answer is no redirect. A redirect needs both a target URL and status
// 301 or 302; any other answer is returned as it is.
ComPtr<TWebResponse> TWebRequest::Serve() {
  CefRefPtr<CefRequest> request = Engine();
  for (int redirects = 0;; ++redirects) {
    ComPtr<TWebResponse> response = ServeNested(FBrowser, FFrame, request);
    const int status = response->Status();
    if (response->RedirectUrl().empty() || (status != 301 && status != 302)) return response;
    // Checked after serving, so kMaxNestedRedirects redirects are followed and the next one
    // throws.
    if (redirects == kMaxNestedRedirects) throw WebError(L"too many redirects!");
    // Changes the engine request itself: method, headers and body stay for the next round, and
    // afterwards the request keeps the URL it was last served under.
    request->SetURL(response->RedirectUrl());
  }
}

HRESULT TWebRequest::GetUrl(BSTR* Result) {
  return WebText("IWebRequest.GetUrl", Result, [&] { return Url(); });
}

HRESULT TWebRequest::GetURLParts(TURLParts* Result) {
  return WebCall("IWebRequest.GetURLParts", [&] { StoreURLParts(FURLParts, Out(Result)); });
}

HRESULT TWebRequest::GetContentType(BSTR* Result) {
  return WebText("IWebRequest.GetContentType", Result,
                 [&] { return Headers()->Value(L"Content-Type"); });
}

HRESULT TWebRequest::GetParam(BSTR Name, BSTR* Result) {
  return WebText("IWebRequest.GetParam", Result,
                 [&] { return Params()->Value(web::TextOf(Name)); });
}

HRESULT TWebRequest::GetParamStr(BSTR* Result) {
  return WebText("IWebRequest.GetParamStr", Result, [&] { return FParamStr; });
}

HRESULT TWebRequest::GetParamMap(IWebStringMap** Result) {
  return WebCall("IWebRequest.GetParamMap", [&] { Hand(Params(), Result); });
}

HRESULT TWebRequest::GetMethod(BSTR* Result) {
  return WebText("IWebRequest.GetMethod", Result,
                 [&] { return Engine()->GetMethod().ToWString(); });
}

HRESULT TWebRequest::GetSubPath(BSTR* Result) {
  return WebText("IWebRequest.GetSubPath", Result, [&] { return FSubPath; });
}

HRESULT TWebRequest::GetBody(IWebPostData** Result) {
  return WebCall("IWebRequest.GetBody", [&] { Hand(Body(), Result); });
}

HRESULT TWebRequest::GetHeader(BSTR Name, BSTR* Result) {
  return WebText("IWebRequest.GetHeader", Result,
                 [&] { return Headers()->Value(web::TextOf(Name)); });
}

HRESULT TWebRequest::GetHeaderMap(IWebStringMap** Result) {
  return WebCall("IWebRequest.GetHeaderMap", [&] { Hand(Headers(), Result); });
}

HRESULT TWebRequest::SetUrl(BSTR Value) {
  // The text is set as given, whereas New passes its URL through URLEncode.
  return WebCall("IWebRequest.SetUrl", [&] { Engine()->SetURL(web::TextOf(Value)); });
}

HRESULT TWebRequest::SetURLParts(const TURLParts* Value) {
  return WebCall("IWebRequest.SetURLParts", [&] {
    if (!Value) throw WebError(L"missing record");
    FURLParts = PartsOf(*Value);
  });
}

HRESULT TWebRequest::SetParamStr(BSTR Value) {
  return WebCall("IWebRequest.SetParamStr", [&] { FParamStr = web::TextOf(Value); });
}

HRESULT TWebRequest::SetMethod(BSTR Value) {
  return WebCall("IWebRequest.SetMethod", [&] { Engine()->SetMethod(web::TextOf(Value)); });
}

HRESULT TWebRequest::SetSubPath(BSTR Value) {
  return WebCall("IWebRequest.SetSubPath", [&] { FSubPath = web::TextOf(Value); });
}

HRESULT TWebRequest::RelativeUrl(BSTR AUrl, BSTR* Result) {
  return WebText("IWebRequest.RelativeUrl", Result, [&] { return Relative(web::TextOf(AUrl)); });
}

HRESULT TWebRequest::New(BSTR AMethod, BSTR AUrl, const BSTR* AHeaders, std::int32_t AHeadersHigh,
                         WebBool ARelativeUrl, IWebRequest** Result) {
  return WebCall("IWebRequest.New", [&] {
    Out(Result);
    ComPtr<TWebRequest> request = NewRequest(web::TextOf(AMethod), web::TextOf(AUrl), AHeaders,
                                             AHeadersHigh, ARelativeUrl != 0);
    Hand(request.Get(), Result);
  });
}

// Serves the request passed in, not this one.
HRESULT TWebRequest::Request(IWebRequest* ARequest, IWebResponse** Result) {
  return WebCall("IWebRequest.Request", [&] {
    Out(Result);
    TWebRequest* request = HostObject<TWebRequest>(ARequest);
    if (!request) throw WebError(L"the request is not one of the host's");
    // Holds a reference for the whole nested call, during which the caller's own could be
    // released.
    ComPtr<TWebRequest> keep(request);
    // The temporary pointer lives to the end of this statement, so Hand has taken the caller's
    // reference before it lets go.
    Hand(request->Serve().Get(), Result);
  });
}

// Does the work of New and Request in one step. The request made here is released on return, and
// the caller gets only the response.
HRESULT TWebRequest::RequestUrl(BSTR AMethod, BSTR AUrl, const BSTR* AHeaders,
                                std::int32_t AHeadersHigh, WebBool ARelativeUrl,
                                IWebResponse** Result) {
  return WebCall("IWebRequest.RequestUrl", [&] {
    Out(Result);
    ComPtr<TWebRequest> request = NewRequest(web::TextOf(AMethod), web::TextOf(AUrl), AHeaders,
                                             AHeadersHigh, ARelativeUrl != 0);
    Hand(request->Serve().Get(), Result);
  });
}

HRESULT TWebRequest::IsValid(WebBool* Result) {
  // Reads the flag directly instead of calling Engine(), so an invalid request can still be asked.
  return WebCall("IWebRequest.IsValid", [&] { *Out(Result) = FValid ? 1 : 0; });
}

}  // namespace native

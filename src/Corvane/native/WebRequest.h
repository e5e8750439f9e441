#pragma once
// TWebRequest: one request as a plug-in sees it. After the plug-in's entry point has returned
// the scheme handler invalidates it: the engine request is released and the operations that need
// it fail with "request is invalid!", while the field accessors keep working. One thread at a
// time.
#include <string>

#include "engine/CefBrowser.h"
#include "native/CrackUrl.h"
#include "native/WebPostData.h"
#include "native/WebResponse.h"
#include "native/WebStringMap.h"

namespace native {

// Redirects a nested request follows before it fails.
constexpr int kMaxNestedRedirects = 10;

class TWebRequest : public TWebBase<IWebRequest, IWebBase> {
 public:
  TWebRequest(CefRefPtr<CefRequest> request, std::wstring paramStr, CefRefPtr<CefFrame> frame,
              CefRefPtr<CefBrowser> browser);

  // The host's own calls.
  void Invalidate();
  void SetSubPathText(std::wstring subPath) { FSubPath = std::move(subPath); }
  void SetParts(UrlParts parts) { FURLParts = std::move(parts); }
  const std::wstring& SubPath() const { return FSubPath; }
  bool Valid() const { return FValid; }
  CefRefPtr<CefRequest> Engine();  // throws "request is invalid!"
  TWebStringMap* Headers();
  TWebStringMap* Params();
  TWebPostData* Body();
  std::wstring Url();
  // Answers the request through a fresh `native` scheme handler on the calling thread,
  // following redirects (301, 302) at most kMaxNestedRedirects times.
  ComPtr<TWebResponse> Serve();
  ComPtr<TWebRequest> NewRequest(const std::wstring& method, const std::wstring& url,
                                 const BSTR* headers, std::int32_t headersHigh, bool relative);
  std::wstring Relative(const std::wstring& url);

  HRESULT STDMETHODCALLTYPE GetUrl(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetURLParts(TURLParts* Result) override;
  HRESULT STDMETHODCALLTYPE GetContentType(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetParam(BSTR Name, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetParamStr(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetParamMap(IWebStringMap** Result) override;
  HRESULT STDMETHODCALLTYPE GetMethod(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetSubPath(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetBody(IWebPostData** Result) override;
  HRESULT STDMETHODCALLTYPE GetHeader(BSTR Name, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetHeaderMap(IWebStringMap** Result) override;
  HRESULT STDMETHODCALLTYPE SetUrl(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetURLParts(const TURLParts* Value) override;
  HRESULT STDMETHODCALLTYPE SetParamStr(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetMethod(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetSubPath(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE RelativeUrl(BSTR AUrl, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE New(BSTR AMethod, BSTR AUrl, const BSTR* AHeaders,
                                std::int32_t AHeadersHigh, WebBool ARelativeUrl,
                                IWebRequest** Result) override;
  HRESULT STDMETHODCALLTYPE Request(IWebRequest* ARequest, IWebResponse** Result) override;
  HRESULT STDMETHODCALLTYPE RequestUrl(BSTR AMethod, BSTR AUrl, const BSTR* AHeaders,
                                       std::int32_t AHeadersHigh, WebBool ARelativeUrl,
                                       IWebResponse** Result) override;
  HRESULT STDMETHODCALLTYPE IsValid(WebBool* Result) override;

 private:
  bool FValid = true;
  UrlParts FURLParts;
  CefRefPtr<CefRequest> FRequest;
  std::wstring FSubPath;
  ComPtr<TWebPostData> FBody;
  ComPtr<TWebStringMap> FHeaderMap;
  CefRefPtr<CefFrame> FFrame;
  CefRefPtr<CefBrowser> FBrowser;
  std::wstring FParamStr;
  ComPtr<TWebStringMap> FParamMap;
};

}  // namespace native

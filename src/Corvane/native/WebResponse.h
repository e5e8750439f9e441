#pragma once
// TWebResponse: the answer being built for one request. Status 0 means no status set yet; the
// header map and the body are made on first use (only a response whose map was made sends
// headers). One thread at a time.
#include <memory>
#include <string>

#include "native/WebPostData.h"
#include "native/WebStringMap.h"

namespace native {

class TWebResponse : public TWebBase<IWebResponse, IWebBase> {
 public:
  TWebResponse();

  // The host's own calls.
  int Status() const { return FStatus; }
  const std::wstring& StatusText() const { return FStatusText; }
  std::wstring MimeType() const { return *FMimeType; }
  const std::wstring& RedirectUrl() const { return FRedirectUrl; }
  TWebPostData* Body();  // made on first use
  TWebPostData* BodyIfMade() { return FBody.Get(); }
  TWebStringMap* HeaderMap();  // made on first use
  TWebStringMap* HeaderMapIfMade() { return FHeaderMap.Get(); }
  void SetMime(const std::wstring& mime) { *FMimeType = mime; }
  void Answer(int status, const std::wstring& text);
  void Ok(const std::wstring& text);      // 200, "OK" when empty
  void Fail(const std::wstring& text);    // 500, "server error: " + text
  void Refuse(const std::wstring& text);  // 400, "bad request: " + text

  HRESULT STDMETHODCALLTYPE GetRedirectUrl(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetStatus(std::int32_t* Result) override;
  HRESULT STDMETHODCALLTYPE GetStatusText(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetMimeType(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetHeader(BSTR Name, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetHeaderMap(IWebStringMap** Result) override;
  HRESULT STDMETHODCALLTYPE GetBody(IWebPostData** Result) override;
  HRESULT STDMETHODCALLTYPE SetRedirectUrl(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetStatus(std::int32_t Value) override;
  HRESULT STDMETHODCALLTYPE SetStatusText(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetMimeType(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE Assign(IWebResponse* AResponse) override;
  HRESULT STDMETHODCALLTYPE IsOK(WebBool* Result) override;
  HRESULT STDMETHODCALLTYPE OK(BSTR StatusText) override;
  HRESULT STDMETHODCALLTYPE Error(BSTR StatusText) override;
  HRESULT STDMETHODCALLTYPE BadRequest(BSTR StatusText) override;
  HRESULT STDMETHODCALLTYPE RedirectTo(BSTR Url, std::int32_t Status) override;
  HRESULT STDMETHODCALLTYPE Update(std::int32_t Status, BSTR StatusText) override;
  HRESULT STDMETHODCALLTYPE UpdateFmt(std::int32_t Status, BSTR StatusText, const TWebVarRec* Args,
                                      std::int32_t ArgsHigh) override;

 private:
  int FStatus = 0;
  std::wstring FStatusText;
  // Shared with the body's MIME callback: a body that outlives its response writes here, never
  // into a freed response.
  std::shared_ptr<std::wstring> FMimeType = std::make_shared<std::wstring>();
  ComPtr<TWebPostData> FBody;
  ComPtr<TWebStringMap> FHeaderMap;
  std::wstring FRedirectUrl;
};

// The text of a format filled from an argument list (UpdateFmt); throws WebError.
std::wstring FormatFromArgs(const std::wstring& format, const TWebVarRec* args, std::int32_t high);

}  // namespace native

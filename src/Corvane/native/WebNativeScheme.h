#pragma once
// TWebNativeScheme: the engine resource handler of `native` URLs (one per request, on the
// engine's I/O thread). It answers from the local disk: a file (gzip bodies unpacked), an entry
// of a zip archive, or a plug-in module whose exported entry point answers through the
// interface set. Every answer is complete when ProcessRequest returns; ProcessRequest never
// fails the engine request.
//
// Entries for the rest of the library:
//   - CreateNativeSchemeHandler: the handler for a request; the browser frame's resource routing
//     hands it every request whose URL begins with "https://native//" or "http://native//"
//     (IsNativeHttpForm), the scheme-handler factory every "native:" request;
//   - RegisterNativeSchemeFactory: registers the factory for "native", every domain;
//   - ServeNested (native/NestedRequests.h): a nested request of a plug-in, served on the calling
//     thread;
//   - ShutdownNativeScheme: the normal end of the process (main thread).
#include <memory>
#include <string>

#include "engine/CefBrowser.h"
#include "engine/CefResourceHandler.h"
#include "native/WebPostData.h"
#include "native/WebResponse.h"

namespace native {

// Bytes an archive entry or a gzip body may unpack to: a small bomb must not exhaust a 32-bit
// process (the body is held whole in memory, and the engine keeps a copy of its own).
constexpr std::uint64_t kMaxUnpackedSize = 128ull * 1024 * 1024;

class TWebNativeScheme : public CefResourceHandler {
 public:
  TWebNativeScheme(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   CefRefPtr<CefRequest> request);
  ~TWebNativeScheme() override;

  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override;
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length,
                          CefString& redirectUrl) override;
  bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read,
                    CefRefPtr<CefCallback> callback) override;
  void Cancel() override {}

  ComPtr<TWebResponse> Response() const { return FResponse; }

 private:
  void Handle(CefRefPtr<CefRequest> request, const std::wstring& url, const std::wstring& method);

  CefRefPtr<CefFrame> FFrame;
  CefRefPtr<CefBrowser> FBrowser;
  ComPtr<TWebResponse> FResponse;
  SharedBytes FResponseStream;  // the body, from the first read on
  std::size_t readPos_ = 0;
  unsigned id_ = 0;
  IMPLEMENT_REFCOUNTING(TWebNativeScheme)
};

CefRefPtr<CefResourceHandler> CreateNativeSchemeHandler(CefRefPtr<CefBrowser> browser,
                                                        CefRefPtr<CefFrame> frame,
                                                        CefRefPtr<CefRequest> request);
bool RegisterNativeSchemeFactory();
// Unloads every plug-in module and closes every archive. Main thread.
void ShutdownNativeScheme();

}  // namespace native

/*
 * Declares a configurable HTTP client whose settings, resume handler, retry counter and last error
 * sit behind one mutex. Plain requests have private helpers that take the body as bytes and
 * deliver the response to a sink, a text or a stream. Downloads take another path: DownloadFile
 * runs one or two passes, each working from its own copy of the settings and reporting back
 * through SetLastError and the retry counter. Configure the client before starting a download,
 * because a running pass does not see later changes.
 */
#pragma once
// THttpClient: the synchronous WinHTTP client behind IHttpClient. Every request opens and
// closes its own session, connection and request; no connection is kept between calls.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "Win/ComObject.h"
#include "Http/HttpClientIntf.h"
#include "Http/HttpSettings.h"

namespace http {

class THttpClient final : public win::ComObject<IHttpClient> {
 public:
  THttpClient();
  explicit THttpClient(const HttpSettings& settings, TOnResumeBrokenTransfer onResume);

  // IHttpClient. Setters, getters, Clone and Clear take the settings lock, so a shared client may
  // be configured on one thread while workers clone it on theirs.
  std::wstring STDMETHODCALLTYPE Agent() override;
  THttpAccessType STDMETHODCALLTYPE AccessType() override;
  uint32_t STDMETHODCALLTYPE TimeOut() override;
  uint32_t STDMETHODCALLTYPE ConnectTimeOut() override;
  std::wstring STDMETHODCALLTYPE Proxy() override;
  std::wstring STDMETHODCALLTYPE ProxyUser() override;
  std::wstring STDMETHODCALLTYPE ProxyPassword() override;
  int64_t STDMETHODCALLTYPE MaxDownloadSize() override;
  uint32_t STDMETHODCALLTYPE DownloadBufferSize() override;
  uint32_t STDMETHODCALLTYPE DownloadRequestTimes() override;
  bool STDMETHODCALLTYPE ResumeBrokenTransfer() override;
  TOnResumeBrokenTransfer STDMETHODCALLTYPE OnResumeBrokenTransfer() override;
  std::wstring STDMETHODCALLTYPE LastError() override;
  void STDMETHODCALLTYPE SetAgent(const std::wstring& Value) override;
  void STDMETHODCALLTYPE SetAccessType(THttpAccessType Value) override;
  void STDMETHODCALLTYPE SetTimeOut(uint32_t Value) override;
  void STDMETHODCALLTYPE SetConnectTimeOut(uint32_t Value) override;
  void STDMETHODCALLTYPE SetProxy(const std::wstring& Value) override;
  void STDMETHODCALLTYPE SetProxyUser(const std::wstring& Value) override;
  void STDMETHODCALLTYPE SetProxyPassword(const std::wstring& Value) override;
  IHttpClient* STDMETHODCALLTYPE SetMaxDownloadSize(int64_t Value) override;
  void STDMETHODCALLTYPE SetDownloadBufferSize(uint32_t Value) override;
  // Passed as the attempt count for sending the HEAD and again for sending the GET of a download.
  // The second pass after a short file is separate and does not depend on it.
  void STDMETHODCALLTYPE SetDownloadRequestTimes(uint32_t Value) override;
  // When on, DownloadFile sends a HEAD first and keeps a state file to continue from. When off, it
  // deletes any state file and starts again at byte 0.
  void STDMETHODCALLTYPE SetResumeBrokenTransfer(bool Value) override;
  // The handler runs only with resuming on, after the HEAD and only if the target is not already
  // up to date. If it reports the case as handled, its path, start offset and length replace the
  // download's own.
  IHttpClient* STDMETHODCALLTYPE SetOnResumeBrokenTransfer(TOnResumeBrokenTransfer Value) override;
  void STDMETHODCALLTYPE Clone(IHttpClient** Out) override;
  void STDMETHODCALLTYPE Clear() override;
  bool STDMETHODCALLTYPE TestConnection(const std::wstring& AURL, IHttpHeader* ReqHeaders) override;
  bool STDMETHODCALLTYPE CrackUrl(const std::wstring& AUrl, TURLParts& AURLParts) override;
  std::wstring STDMETHODCALLTYPE CreateTempFileName(const std::wstring& AExt) override;
  // Blocks for the whole transfer, plus a 500 ms pause if a second pass follows. Each pass holds a
  // plain reference to this object, so the caller must keep the client alive until the call
  // returns.
  int32_t STDMETHODCALLTYPE DownloadFile(const std::wstring& AUrl, const std::wstring& AFileName,
                                         TDownloadNotifyEvent ADownloadNotify, void* AParam,
                                         IHttpHeader* AHeaders) override;
  bool STDMETHODCALLTYPE DeleteDownloadFile(const std::wstring& AFileName) override;
  std::wstring STDMETHODCALLTYPE GetDownloadConfigFile(const std::wstring& ADownloadFile) override;
  std::wstring STDMETHODCALLTYPE GetTempDownloadFile(const std::wstring& ADownloadFile) override;
  // The data side file wins over the target: with 3 MiB in the side file beside an old 10 MiB
  // target the result is 3 MiB. With neither present it is 0.
  int64_t STDMETHODCALLTYPE GetDownloadFileSize(const std::wstring& ADownloadFile) override;
  bool STDMETHODCALLTYPE GetText(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                 IHttpHeader* ResHeaders, std::wstring& AResponse) override;
  bool STDMETHODCALLTYPE GetStream(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                   IHttpHeader* ResHeaders, IStream* AResponse) override;
  bool STDMETHODCALLTYPE PostText(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                  IHttpHeader* ResHeaders, const std::wstring& ARequest,
                                  std::wstring& AResponse) override;
  bool STDMETHODCALLTYPE PostStreamText(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                        IHttpHeader* ResHeaders, IStream* ARequest,
                                        std::wstring& AResponse) override;
  bool STDMETHODCALLTYPE PostTextStream(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                        IHttpHeader* ResHeaders, const std::wstring& ARequest,
                                        IStream* AResponse) override;
  bool STDMETHODCALLTYPE PostStream(const std::wstring& URL, IHttpHeader* ReqHeaders,
                                    IHttpHeader* ResHeaders, IStream* ARequest,
                                    IStream* AResponse) override;
  bool STDMETHODCALLTYPE Request(const std::wstring& Method, const std::wstring& URL,
                                 IHttpHeader* ReqHeaders, IHttpHeader* ResHeaders,
                                 const std::wstring& ARequest, std::wstring& Response) override;

  // For the download code: a consistent copy of the settings, and the error text.
  HttpSettings Settings();
  // Downloads call this for every error they report, even with no notification handler set.
  void SetLastError(const std::wstring& text);
  // The retry counter of downloads (0 or 1).
  int RetryCount();
  // Limits a short download to one extra pass. If 900 of 1000 announced bytes arrive, the first
  // pass sets 1 and asks for another; if that is short too, it sets 0 and fails. DownloadFile also
  // resets it to 0 before returning.
  void SetRetryCount(int value);

 private:
  // Receives the body chunks of a response.
  using BodySink = std::function<void(const char* data, size_t size)>;
  bool Perform(const wchar_t* method, const std::wstring& url, IHttpHeader* reqHeaders,
               IHttpHeader* resHeaders, const std::string* body, const BodySink& sink);
  bool PerformToText(const wchar_t* method, const std::wstring& url, IHttpHeader* reqHeaders,
                     IHttpHeader* resHeaders, const std::string* body, std::wstring& response);
  bool PerformToStream(const wchar_t* method, const std::wstring& url, IHttpHeader* reqHeaders,
                       IHttpHeader* resHeaders, const std::string* body, IStream* response);
  template <typename T>
  T Read(T HttpSettings::*field);
  // T is deduced from both arguments, so the value must have exactly the field's type; an int
  // literal for a uint32_t field does not compile.
  template <typename T>
  void Write(T HttpSettings::*field, T value);

  // Not recursive: code holding it must not call another locking member, nor a handler, which may
  // call back into the client.
  std::mutex lock_;  // guards everything below
  HttpSettings settings_;
  // Not part of HttpSettings, so a copy from Settings() lacks it and a download fetches it
  // separately.
  TOnResumeBrokenTransfer onResume_;
  int retryCount_ = 0;
  // A successful download does not clear it, so read it only after a failure.
  std::wstring lastError_;
};

// The default agent name: the file name of the module that holds the client.
std::wstring DefaultAgent();
// The temporary folder, read from "TEMP" once, with a trailing backslash.
const std::wstring& TempFolder();

}  // namespace http

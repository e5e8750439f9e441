#include "Http/HttpClientImpl.h"

#include <objbase.h>

#include <exception>
#include <vector>

#include "Http/HttpHeaderImpl.h"
#include "Http/HttpTransport.h"
#include "Text/Utf.h"
#include "Win/GuidText.h"
#include "Win/ModulePath.h"

namespace http {

std::wstring DefaultAgent() {
  const std::wstring path =
      win::ModulePath(win::ModuleOfAddress(reinterpret_cast<const void*>(&DefaultAgent)));
  return path.substr(path.find_last_of(L"\\/") + 1);
}

const std::wstring& TempFolder() {
  static const std::wstring folder = [] {
    wchar_t buf[MAX_PATH + 1];
    const DWORD n = ::GetEnvironmentVariableW(L"TEMP", buf, MAX_PATH);
    std::wstring f = n > 0 && n < MAX_PATH ? std::wstring(buf, n) : std::wstring();
    if (!f.empty() && f.back() != L'\\') f += L'\\';
    return f;
  }();
  return folder;
}

THttpClient::THttpClient() { settings_.agent = DefaultAgent(); }

THttpClient::THttpClient(const HttpSettings& settings, TOnResumeBrokenTransfer onResume)
    : settings_(settings), onResume_(onResume) {}

template <typename T>
T THttpClient::Read(T HttpSettings::*field) {
  std::lock_guard guard(lock_);
  return settings_.*field;
}

template <typename T>
void THttpClient::Write(T HttpSettings::*field, T value) {
  std::lock_guard guard(lock_);
  settings_.*field = std::move(value);
}

std::wstring STDMETHODCALLTYPE THttpClient::Agent() { return Read(&HttpSettings::agent); }
THttpAccessType STDMETHODCALLTYPE THttpClient::AccessType() {
  return Read(&HttpSettings::accessType);
}
uint32_t STDMETHODCALLTYPE THttpClient::TimeOut() { return Read(&HttpSettings::timeOut); }
uint32_t STDMETHODCALLTYPE THttpClient::ConnectTimeOut() {
  return Read(&HttpSettings::connectTimeOut);
}
std::wstring STDMETHODCALLTYPE THttpClient::Proxy() { return Read(&HttpSettings::proxy); }
std::wstring STDMETHODCALLTYPE THttpClient::ProxyUser() { return Read(&HttpSettings::proxyUser); }
std::wstring STDMETHODCALLTYPE THttpClient::ProxyPassword() {
  return Read(&HttpSettings::proxyPassword);
}
int64_t STDMETHODCALLTYPE THttpClient::MaxDownloadSize() {
  return Read(&HttpSettings::maxDownloadSize);
}
uint32_t STDMETHODCALLTYPE THttpClient::DownloadBufferSize() {
  return Read(&HttpSettings::downloadBufferSize);
}
uint32_t STDMETHODCALLTYPE THttpClient::DownloadRequestTimes() {
  return Read(&HttpSettings::downloadRequestTimes);
}
bool STDMETHODCALLTYPE THttpClient::ResumeBrokenTransfer() {
  return Read(&HttpSettings::resumeBrokenTransfer);
}

TOnResumeBrokenTransfer STDMETHODCALLTYPE THttpClient::OnResumeBrokenTransfer() {
  std::lock_guard guard(lock_);
  return onResume_;
}

std::wstring STDMETHODCALLTYPE THttpClient::LastError() {
  std::lock_guard guard(lock_);
  return lastError_;
}

void STDMETHODCALLTYPE THttpClient::SetAgent(const std::wstring& v) {
  Write(&HttpSettings::agent, v);
}
void STDMETHODCALLTYPE THttpClient::SetAccessType(THttpAccessType v) {
  Write(&HttpSettings::accessType, v);
}
void STDMETHODCALLTYPE THttpClient::SetTimeOut(uint32_t v) { Write(&HttpSettings::timeOut, v); }
void STDMETHODCALLTYPE THttpClient::SetConnectTimeOut(uint32_t v) {
  Write(&HttpSettings::connectTimeOut, v);
}
void STDMETHODCALLTYPE THttpClient::SetProxy(const std::wstring& v) {
  Write(&HttpSettings::proxy, v);
}
void STDMETHODCALLTYPE THttpClient::SetProxyUser(const std::wstring& v) {
  Write(&HttpSettings::proxyUser, v);
}
void STDMETHODCALLTYPE THttpClient::SetProxyPassword(const std::wstring& v) {
  Write(&HttpSettings::proxyPassword, v);
}
IHttpClient* STDMETHODCALLTYPE THttpClient::SetMaxDownloadSize(int64_t v) {
  Write(&HttpSettings::maxDownloadSize, v);
  return this;
}
void STDMETHODCALLTYPE THttpClient::SetDownloadBufferSize(uint32_t v) {
  Write(&HttpSettings::downloadBufferSize, v);
}
void STDMETHODCALLTYPE THttpClient::SetDownloadRequestTimes(uint32_t v) {
  Write(&HttpSettings::downloadRequestTimes, v);
}
void STDMETHODCALLTYPE THttpClient::SetResumeBrokenTransfer(bool v) {
  Write(&HttpSettings::resumeBrokenTransfer, v);
}

IHttpClient* STDMETHODCALLTYPE THttpClient::SetOnResumeBrokenTransfer(TOnResumeBrokenTransfer v) {
  std::lock_guard guard(lock_);
  onResume_ = v;
  return this;
}

void STDMETHODCALLTYPE THttpClient::Clone(IHttpClient** out) {
  if (!out) return;
  std::lock_guard guard(lock_);
  // A clone starts with an empty LastError and a zero retry counter.
  *out = new THttpClient(settings_, onResume_);
}

void STDMETHODCALLTYPE THttpClient::Clear() {
  HttpSettings defaults;
  defaults.agent = DefaultAgent();
  std::lock_guard guard(lock_);
  settings_ = defaults;
}

HttpSettings THttpClient::Settings() {
  std::lock_guard guard(lock_);
  return settings_;
}

void THttpClient::SetLastError(const std::wstring& text) {
  std::lock_guard guard(lock_);
  lastError_ = text;
}

int THttpClient::RetryCount() {
  std::lock_guard guard(lock_);
  return retryCount_;
}

void THttpClient::SetRetryCount(int value) {
  std::lock_guard guard(lock_);
  retryCount_ = value;
}

bool STDMETHODCALLTYPE THttpClient::CrackUrl(const std::wstring& url, TURLParts& parts) {
  return CrackHttpUrl(url, parts);
}

std::wstring STDMETHODCALLTYPE THttpClient::CreateTempFileName(const std::wstring& ext) {
  return TempFolder() + win::NewGuidText() + ext;
}

bool THttpClient::Perform(const wchar_t* method, const std::wstring& url, IHttpHeader* reqHeaders,
                          IHttpHeader* resHeaders, const std::string* body, const BodySink& sink) {
  try {
    const HttpSettings settings = Settings();
    Connection connection;
    std::wstring error;
    if (!OpenConnection(settings, url, connection, error)) {
      SetLastError(error);
      return false;
    }
    UniqueInternet request = OpenRequest(connection, method);
    if (!request || !AddRequestHeaders(request.get(), reqHeaders, nullptr)) {
      SetLastError(L"组织请求头失败！");
      return false;
    }
    DWORD status = 0;
    if (!SendWithAuth(request.get(), 1, body, connection, status, error)) {
      SetLastError(L"发送请求失败:" + error);
      return false;
    }
    if (resHeaders) {
      std::wstring raw;
      if (!QueryRawHeaders(request.get(), raw)) {
        SetLastError(L"获取响应头失败:" + SystemMessage(::GetLastError()));
        return false;
      }
      resHeaders->SetText(raw, 0);
      resHeaders->SetLastModified(0);
      SYSTEMTIME modified{};
      if (QueryLastModified(request.get(), modified))
        resHeaders->SetLastModified(SystemTimeToDateTime(modified));
    }
    if (text::WideEqualsNoCase(method, L"HEAD")) return true;
    std::vector<char> buffer(std::max<uint32_t>(settings.downloadBufferSize, 1));
    const int64_t announced = QueryContentLength(request.get());
    int64_t received = 0;
    for (;;) {
      DWORD read = 0;
      if (!::WinHttpReadData(request.get(), buffer.data(), DWORD(buffer.size()), &read)) {
        SetLastError(L"读取响应报文失败：" + SystemMessage(::GetLastError()));
        return false;
      }
      if (read == 0) break;
      received += read;
      sink(buffer.data(), read);
    }
    // A connection that ends before the announced length is a failure, not a shorter body.
    if (announced >= 0 && received < announced) {
      SetLastError(L"读取响应报文失败：" + SystemMessage(ERROR_WINHTTP_CONNECTION_ERROR));
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    SetLastError(L"[THttpClient._HttpRequest]" + text::Utf8ToWide(e.what()));
    return false;
  }
}

bool THttpClient::PerformToText(const wchar_t* method, const std::wstring& url,
                                IHttpHeader* reqHeaders, IHttpHeader* resHeaders,
                                const std::string* body, std::wstring& response) {
  std::string bytes;
  const bool ok = Perform(method, url, reqHeaders, resHeaders, body,
                          [&](const char* d, size_t n) { bytes.append(d, n); });
  response = text::Utf8ToWide(bytes);
  return ok;
}

bool THttpClient::PerformToStream(const wchar_t* method, const std::wstring& url,
                                  IHttpHeader* reqHeaders, IHttpHeader* resHeaders,
                                  const std::string* body, IStream* response) {
  if (response) {
    response->SetSize(ULARGE_INTEGER{});
    response->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  }
  return Perform(method, url, reqHeaders, resHeaders, body, [&](const char* d, size_t n) {
    if (response) response->Write(d, ULONG(n), nullptr);  // a failing stream write is ignored
  });
}

namespace {

// The rest of a stream from its current position.
std::string StreamBytes(IStream* stream) {
  std::string bytes;
  if (!stream) return bytes;
  char buf[65536];
  for (;;) {
    ULONG read = 0;
    if (FAILED(stream->Read(buf, sizeof(buf), &read)) || read == 0) break;
    bytes.append(buf, read);
  }
  return bytes;
}

}  // namespace

bool STDMETHODCALLTYPE THttpClient::TestConnection(const std::wstring& url,
                                                   IHttpHeader* reqHeaders) {
  return Perform(L"HEAD", url, reqHeaders, nullptr, nullptr, [](const char*, size_t) {});
}

bool STDMETHODCALLTYPE THttpClient::GetText(const std::wstring& url, IHttpHeader* req,
                                            IHttpHeader* res, std::wstring& response) {
  return PerformToText(L"GET", url, req, res, nullptr, response);
}

bool STDMETHODCALLTYPE THttpClient::GetStream(const std::wstring& url, IHttpHeader* req,
                                              IHttpHeader* res, IStream* response) {
  return PerformToStream(L"GET", url, req, res, nullptr, response);
}

bool STDMETHODCALLTYPE THttpClient::PostText(const std::wstring& url, IHttpHeader* req,
                                             IHttpHeader* res, const std::wstring& request,
                                             std::wstring& response) {
  const std::string body = text::WideToUtf8(request);
  return PerformToText(L"POST", url, req, res, &body, response);
}

bool STDMETHODCALLTYPE THttpClient::PostStreamText(const std::wstring& url, IHttpHeader* req,
                                                   IHttpHeader* res, IStream* request,
                                                   std::wstring& response) {
  const std::string body = StreamBytes(request);
  return PerformToText(L"POST", url, req, res, &body, response);
}

bool STDMETHODCALLTYPE THttpClient::PostTextStream(const std::wstring& url, IHttpHeader* req,
                                                   IHttpHeader* res, const std::wstring& request,
                                                   IStream* response) {
  const std::string body = text::WideToUtf8(request);
  return PerformToStream(L"POST", url, req, res, &body, response);
}

bool STDMETHODCALLTYPE THttpClient::PostStream(const std::wstring& url, IHttpHeader* req,
                                               IHttpHeader* res, IStream* request,
                                               IStream* response) {
  const std::string body = StreamBytes(request);
  return PerformToStream(L"POST", url, req, res, &body, response);
}

bool STDMETHODCALLTYPE THttpClient::Request(const std::wstring& method, const std::wstring& url,
                                            IHttpHeader* req, IHttpHeader* res,
                                            const std::wstring& request, std::wstring& response) {
  const std::string body = text::WideToUtf8(request);
  return PerformToText(method.c_str(), url, req, res, &body, response);
}

IHttpClient* SharedHttpClient() {
  static const ComRef<IHttpClient> shared = NewHttpClient();
  return shared.Get();
}

ComRef<IHttpClient> NewHttpClient() { return win::MakeComObject<THttpClient>(); }

}  // namespace http

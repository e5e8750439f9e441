/*
 * Performs one blocking HTTP or HTTPS exchange and turns the outcome into a LoadResult.
 * FetchFromNetwork splits the URL, opens session, connection and request in that order, sends the
 * headers with the bytes from PostDataBytes, then copies status, headers and body back. A
 * transport failure ends the load early with a WinHTTP code mapped to an engine code; an HTTP
 * status such as 404 is a normal result with error 0. The WinHTTP handles belong to scope guards,
 * so an early return closes them too.
 */
#include "NetworkFetch.h"

#include <windows.h>

#include <winhttp.h>

#include <sstream>

#include "Win/Handle.h"
#include "engine/values/ValueObjects.h"

namespace pageload {
namespace {

// Owns one WinHTTP handle and closes it on scope exit. Copying is disabled because two owners
// would close the same handle twice.
struct InternetHandle {
  HINTERNET h = nullptr;
  explicit InternetHandle(HINTERNET x) : h(x) {}
  ~InternetHandle() {
    if (h) WinHttpCloseHandle(h);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  explicit operator bool() const { return h != nullptr; }
};

// Expects the value of GetLastError taken right after the failing call. Codes without a
// counterpart here become ERR_FAILED.
int MapWinHttpError(DWORD e) {
  switch (e) {
    case ERROR_WINHTTP_CANNOT_CONNECT: return ERR_CONNECTION_REFUSED;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return ERR_NAME_NOT_RESOLVED;
    case ERROR_WINHTTP_TIMEOUT: return ERR_TIMED_OUT;
    case ERROR_WINHTTP_CONNECTION_ERROR: return ERR_CONNECTION_RESET;
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return ERR_INVALID_RESPONSE;
    case ERROR_WINHTTP_INVALID_URL: return ERR_INVALID_URL;
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return ERR_UNKNOWN_URL_SCHEME;
    case ERROR_WINHTTP_OPERATION_CANCELLED: return ERR_ABORTED;
    case ERROR_WINHTTP_REDIRECT_FAILED: return ERR_TOO_MANY_REDIRECTS;
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: return ERR_CERT_DATE_INVALID;
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID: return ERR_CERT_COMMON_NAME_INVALID;
    case ERROR_WINHTTP_SECURE_INVALID_CA: return ERR_CERT_AUTHORITY_INVALID;
    case ERROR_WINHTTP_SECURE_CERT_REVOKED: return ERR_CERT_REVOKED;
    case ERROR_WINHTTP_SECURE_INVALID_CERT: return ERR_CERT_INVALID;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return ERR_SSL_PROTOCOL_ERROR;
    default: return ERR_FAILED;
  }
}

}  // namespace

// Joins the elements in their order. Null post data gives an empty string, and a file that can't
// be opened adds nothing and raises no error.
std::string PostDataBytes(CefRefPtr<CefPostData> post) {
  std::string body;
  if (!post) return body;
  CefPostData::ElementVector elements;
  post->GetElements(elements);
  for (auto& e : elements) {
    if (e->GetType() == PDE_TYPE_BYTES) {
      std::string part(e->GetBytesCount(), '\0');
      e->GetBytes(part.size(), part.data());
      body += part;
    } else if (e->GetType() == PDE_TYPE_FILE) {
      win::UniqueFile f(CreateFileW(e->GetFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
      if (!f) continue;
      char buf[65536];
      // ReadFile reports the end of the file as success with zero bytes, hence the test of n. A
      // read error also ends the loop and keeps what was read so far.
      DWORD n = 0;
      while (ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n) body.append(buf, n);
    }
  }
  return body;
}

namespace {

// Asks twice: the first call fails on purpose and reports the bytes needed, including the
// terminator; the second fills the buffer and reports the length without it. For "OK" the sizes
// are 6 and then 4 bytes, so three characters are allocated and two kept.
std::wstring QueryText(HINTERNET req, DWORD what) {
  DWORD size = 0;
  WinHttpQueryHeaders(req, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  // The size stays zero when the response lacks the header.
  if (!size) return L"";
  std::wstring out(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(req, what, WINHTTP_HEADER_NAME_BY_INDEX, out.data(), &size,
                           WINHTTP_NO_HEADER_INDEX))
    return L"";
  out.resize(size / sizeof(wchar_t));
  return out;
}

}  // namespace

LoadResult FetchFromNetwork(CefRefPtr<CefRequest> request, bool ignoreCertificateErrors,
                            const std::atomic<bool>& cancelled) {
  LoadResult r;
  std::wstring url = request->GetURL().ToWString();
  // Set before anything can fail, so a failed load still names the URL it was for.
  r.url = url;
  URL_COMPONENTS uc{};
  uc.dwStructSize = sizeof(uc);
  wchar_t host[256] = {}, path[4096] = {};
  uc.lpszHostName = host;
  // These lengths are in characters. They give the room on input and the length found on output; a
  // host or path that doesn't fit makes the split fail and ends as ERR_INVALID_URL.
  uc.dwHostNameLength = 256;
  uc.lpszUrlPath = path;
  uc.dwUrlPathLength = 4096;
  // A non-zero length with a null pointer asks WinHTTP to point into the input instead of copying.
  // lpszExtraInfo therefore refers to url, which must stay unchanged until it is used.
  uc.dwExtraInfoLength = 1;
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &uc)) {
    r.error = ERR_INVALID_URL;
    return r;
  }
  std::wstring object = std::wstring(path, uc.dwUrlPathLength);
  if (uc.lpszExtraInfo) object += std::wstring(uc.lpszExtraInfo, uc.dwExtraInfoLength);
  if (object.empty()) object = L"/";
  InternetHandle session(
      WinHttpOpen(L"Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 Chrome/31.0.1650.57",
                  WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  // A null session or connection is passed down as null, so the single test of req covers a
  // failure of any of the three opens.
  InternetHandle connect(session ? WinHttpConnect(session.h, host, uc.nPort, 0) : nullptr);
  std::wstring method = request->GetMethod().ToWString();
  if (method.empty()) method = L"GET";
  bool secure = uc.nScheme == INTERNET_SCHEME_HTTPS;
  InternetHandle req(connect
                         ? WinHttpOpenRequest(connect.h, method.c_str(), object.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              secure ? WINHTTP_FLAG_SECURE : 0)
                         : nullptr);
  if (!req) {
    r.error = MapWinHttpError(GetLastError());
    return r;
  }
  // These options must be set before the request is sent, because the certificate is checked
  // during the send. Certificate errors outside the listed flags still fail the load.
  if (secure && ignoreCertificateErrors) {
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                  SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
    WinHttpSetOption(req.h, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
  }
  CefRequest::HeaderMap headers;
  request->GetHeaderMap(headers);
  std::wstring headerText;
  for (auto& [k, v] : headers) headerText += k.ToWString() + L": " + v.ToWString() + L"\r\n";
  std::string body = PostDataBytes(request->GetPostData());
  // A header length of -1 makes WinHTTP measure the null-terminated text itself. The two equal
  // body sizes say that the whole body goes out with this call.
  BOOL sent = WinHttpSendRequest(
      req.h, headerText.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headerText.c_str(),
      headerText.empty() ? 0 : DWORD(-1), body.empty() ? WINHTTP_NO_REQUEST_DATA : body.data(),
      DWORD(body.size()), DWORD(body.size()), 0);
  if (!sent || !WinHttpReceiveResponse(req.h, nullptr)) {
    r.error = MapWinHttpError(GetLastError());
    return r;
  }
  DWORD status = 0, size = sizeof status;
  WinHttpQueryHeaders(req.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  // The response object exists only once headers have arrived. Earlier failures leave it null,
  // while a failure during the body reads below leaves it set along with the partial body.
  r.response = values::NewResponse();
  r.response->SetStatus(int(status));
  r.response->SetStatusText(QueryText(req.h, WINHTTP_QUERY_STATUS_TEXT));
  CefResponse::HeaderMap respHeaders;
  std::wistringstream lines(QueryText(req.h, WINHTTP_QUERY_RAW_HEADERS_CRLF));
  std::wstring line;
  std::getline(lines, line);  // status line
  while (std::getline(lines, line)) {
    // getline splits at the line feed only, so the carriage return is still attached.
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    // Splits at the first colon, so a value that contains colons, such as a URL in Location, stays
    // whole.
    size_t colon = line.find(L':');
    if (colon == std::wstring::npos) continue;
    std::wstring v = line.substr(colon + 1);
    while (!v.empty() && v.front() == L' ') v.erase(0, 1);
    respHeaders.emplace(line.substr(0, colon), v);
  }
  r.response->SetHeaderMap(respHeaders);
  std::wstring type = r.response->GetHeader(L"Content-Type").ToWString();
  // Drops parameters: "text/html; charset=utf-8" gives "text/html". Without a semicolon the full
  // text is kept.
  r.response->SetMimeType(type.substr(0, type.find(L';')));
  wchar_t finalUrl[4096] = {};
  // This size is in bytes, unlike the character counts given to WinHttpCrackUrl. If the query
  // fails, the request's own URL stays in place.
  DWORD urlSize = sizeof finalUrl;
  if (WinHttpQueryOption(req.h, WINHTTP_OPTION_URL, finalUrl, &urlSize)) r.url = finalUrl;
  char buf[65536];
  for (;;) {
    // Checked once before each read; a read that is already blocking has to return before
    // cancellation takes effect.
    if (cancelled) {
      r.error = ERR_ABORTED;
      return r;
    }
    DWORD n = 0;
    if (!WinHttpReadData(req.h, buf, sizeof buf, &n)) {
      r.error = MapWinHttpError(GetLastError());
      return r;
    }
    // A successful read of zero bytes marks the end of the body.
    if (n == 0) break;
    r.body.append(buf, n);
  }
  return r;
}

}  // namespace pageload

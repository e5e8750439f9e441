/*
 * Takes a URL from text to an answered WinHTTP request and reads the answer's headers.
 * OpenConnection splits the URL, picks the proxy and fills a Connection, from which OpenRequest
 * makes a request handle; AddRequestHeaders must run on that handle before SendWithAuth sends it.
 * The Query functions read the response, so they come after a send that got an answer. Nothing is
 * shared between calls except the handles and the Connection, which has to outlive its requests'
 * setup and sending because paths and credentials are read from it.
 */
#include "Http/HttpTransport.h"

#include <memory>
#include <vector>

#include "Http/HeaderLines.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "Win/Ansi.h"
#include "Win/SystemMessage.h"

namespace http {

namespace {

// Unknown certificate authority, wrong usage, invalid name, invalid date.
constexpr DWORD kIgnoreCertErrors = 0x3300;

const wchar_t kUserAgentHeader[] =
    L"User-Agent:Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0) "
    L"AppleWebKit/537.36 (KHTML, like Gecko) Chrome/30.0.1599.101 Safari/537.36";

// Takes over one string and frees it at the end of the scope, so early returns leak nothing. str()
// makes a copy that outlives the block, and a null pointer reads as empty text.
struct GlobalText {  // strings that WinHTTP hands out for GlobalFree
  wchar_t* p = nullptr;
  ~GlobalText() {
    if (p) ::GlobalFree(p);
  }
  std::wstring str() const { return p ? std::wstring(p) : std::wstring(); }
};

// An empty proxy drops the bypass list too: WinHTTP expects both names to be null unless the
// access type is a named proxy.
UniqueInternet OpenSession(const std::wstring& agent, DWORD access, const std::wstring& proxy,
                           const std::wstring& bypass) {
  return UniqueInternet(::WinHttpOpen(agent.c_str(), access,
                                      proxy.empty() ? WINHTTP_NO_PROXY_NAME : proxy.c_str(),
                                      proxy.empty() ? WINHTTP_NO_PROXY_BYPASS : bypass.c_str(), 0));
}

// The proxy the current user's Internet settings give for this URL ("" for none).
void ProxyFromUserSettings(const std::wstring& agent, const std::wstring& url, std::wstring& proxy,
                           std::wstring& bypass) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG ie{};
  // On failure both outputs stay empty, which OpenSessionFor takes as a direct connection.
  if (!::WinHttpGetIEProxyConfigForCurrentUser(&ie)) return;
  GlobalText autoUrl{ie.lpszAutoConfigUrl}, staticProxy{ie.lpszProxy},
      staticBypass{ie.lpszProxyBypass};
  // A fixed proxy wins over automatic configuration. The script or detection is used only when no
  // fixed proxy is set.
  if (staticProxy.str().empty() && (ie.fAutoDetect || !autoUrl.str().empty())) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    // A configured script address goes before network detection, which has to search by DHCP and
    // DNS and can be slow.
    if (!autoUrl.str().empty()) {
      options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
      options.lpszAutoConfigUrl = autoUrl.p;
    } else {
      options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
      options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = TRUE;
    // WinHttpGetProxyForUrl needs a session handle, but the real session cannot be opened until
    // the proxy is known. This one serves the lookup and closes with the block.
    UniqueInternet probe(::WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS,
                                       WINHTTP_FLAG_ASYNC));
    WINHTTP_PROXY_INFO info{};
    if (probe && ::WinHttpGetProxyForUrl(probe.get(), url.c_str(), &options, &info)) {
      // Both strings are owned before the access type is checked, so they are freed even when the
      // answer is "no proxy".
      GlobalText p{info.lpszProxy}, b{info.lpszProxyBypass};
      if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
        proxy = p.str();
        bypass = b.str();
      }
    }
    // The automatic route ends here even without a result; the empty proxy then means a direct
    // connection.
    return;
  }
  proxy = staticProxy.str();
  bypass = staticBypass.str();
}

// Maps the access mode to a WinHTTP session. The URL matters only for the user-settings mode,
// where a configuration script may choose a different proxy for different addresses.
UniqueInternet OpenSessionFor(const HttpSettings& s, const std::wstring& url) {
  switch (s.accessType) {
    case THttpAccessType::hatDirectToInternet:
      return OpenSession(s.agent, WINHTTP_ACCESS_TYPE_NO_PROXY, L"", L"");
    case THttpAccessType::hatUseWinHttpConfig:
      return OpenSession(s.agent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, L"", L"");
    case THttpAccessType::hatUseProxy: {
      std::wstring proxy = s.proxy;
      // Strips the scheme prefix of a per-protocol proxy entry: "HTTP=host:8080" becomes
      // "host:8080". The comparison is case-sensitive, so "http=host:8080" is passed on unchanged.
      if (proxy.compare(0, 5, L"HTTP=") == 0) proxy.erase(0, 5);
      // "<local>" lets host names without a dot bypass the proxy.
      return OpenSession(s.agent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy, L"<local>");
    }
    // Values outside the enumeration are handled like the user-settings mode.
    case THttpAccessType::hatUseIEConfig:
    default: {
      std::wstring proxy, bypass;
      ProxyFromUserSettings(s.agent, url, proxy, bypass);
      if (proxy.empty()) return OpenSession(s.agent, WINHTTP_ACCESS_TYPE_NO_PROXY, L"", L"");
      return OpenSession(s.agent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy, bypass);
    }
  }
}

std::wstring StatusText(HINTERNET request) {
  // The first query has no buffer and only reports the size in bytes, terminator included; the
  // second reports it without the terminator, hence the final resize. "OK" needs 6 bytes, so 3
  // characters are reserved, then 4 bytes come back and the text shrinks to 2.
  DWORD size = 0;
  ::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_TEXT, WINHTTP_HEADER_NAME_BY_INDEX, nullptr,
                        &size, WINHTTP_NO_HEADER_INDEX);
  if (size == 0) return {};
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_TEXT, WINHTTP_HEADER_NAME_BY_INDEX,
                             text.data(), &size, WINHTTP_NO_HEADER_INDEX))
    return {};
  text.resize(size / sizeof(wchar_t));
  return text;
}

std::wstring CodeAndMessage(DWORD code) {
  return L"[" + std::to_wstring(code) + L"]" + SystemMessage(code);
}

// Picks the strongest offered scheme; Basic is never chosen (it would send the password in clear).
DWORD PickAuthScheme(DWORD supported) {
  // The list is in order of preference and the first match wins: a server that offers Basic and
  // Digest gets Digest.
  for (DWORD scheme : {WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM,
                       WINHTTP_AUTH_SCHEME_PASSPORT, WINHTTP_AUTH_SCHEME_DIGEST})
    if (supported & scheme) return scheme;
  // 0 means that nothing acceptable was offered; SendWithAuth then sets no credentials.
  return 0;
}

}  // namespace

std::wstring SystemMessage(DWORD code) {
  // WinHTTP's own codes are described by its module.
  const bool winhttpCode = code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST;
  // GetModuleHandleW adds no reference to the module, so there is nothing to release. A timeout,
  // 12002, lies in WinHTTP's range and is looked up there; 5 (access denied) is not, and passes a
  // null module.
  return win::SystemMessage(code, winhttpCode ? ::GetModuleHandleW(L"winhttp.dll") : nullptr);
}

bool CrackHttpUrl(const std::wstring& url, TURLParts& parts) {
  // WinHttpCrackUrl copies the parts into these buffers and fails when one does not fit, so the
  // sizes are also the limits for a URL: a 300-character host name makes the function return
  // false. The lengths hold capacities on the way in and the copied lengths, without terminators,
  // on the way out.
  std::vector<wchar_t> scheme(32), host(256), user(128), password(128), path(2055), extra(2048);
  URL_COMPONENTS uc{};
  uc.dwStructSize = sizeof(uc);
  uc.lpszScheme = scheme.data();
  uc.dwSchemeLength = DWORD(scheme.size());
  uc.lpszHostName = host.data();
  uc.dwHostNameLength = DWORD(host.size());
  uc.lpszUserName = user.data();
  uc.dwUserNameLength = DWORD(user.size());
  uc.lpszPassword = password.data();
  uc.dwPasswordLength = DWORD(password.size());
  uc.lpszUrlPath = path.data();
  uc.dwUrlPathLength = DWORD(path.size());
  uc.lpszExtraInfo = extra.data();
  uc.dwExtraInfoLength = DWORD(extra.size());
  // Flags 0: the parts keep their escapes; nothing is decoded.
  if (url.empty() || !::WinHttpCrackUrl(url.c_str(), DWORD(url.size()), 0, &uc)) return false;
  // Reached only after a successful split, so on failure the caller's parts keep their old
  // content.
  parts.nScheme = int32_t(uc.nScheme);
  parts.Scheme.assign(uc.lpszScheme, uc.dwSchemeLength);
  parts.HostName.assign(uc.lpszHostName, uc.dwHostNameLength);
  parts.Port = uc.nPort;
  parts.UserName.assign(uc.lpszUserName, uc.dwUserNameLength);
  parts.Password.assign(uc.lpszPassword, uc.dwPasswordLength);
  parts.UrlPath.assign(uc.lpszUrlPath, uc.dwUrlPathLength);
  parts.ExtraInfo.assign(uc.lpszExtraInfo, uc.dwExtraInfoLength);
  return true;
}

// The checks that need no system resources come first, then the session, its timeouts and the
// connection. Timeouts have to be set on the session before WinHttpConnect, because later handles
// inherit them.
bool OpenConnection(const HttpSettings& s, const std::wstring& url, Connection& out,
                    std::wstring& error) {
  if (url.empty()) {
    error = L"URL地址为空！";
    return false;
  }
  TURLParts parts;
  if (!CrackHttpUrl(url, parts)) {
    error = L"解析URL失败！";
    return false;
  }
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    error = L"URL类型不是HTTP/HTTPS！";
    return false;
  }
  out.https = parts.nScheme == INTERNET_SCHEME_HTTPS;
  // Name and password fall back to the proxy settings separately, and only where the URL leaves
  // one empty. The resulting pair answers both server and proxy challenges.
  out.userName = parts.UserName.empty() ? s.proxyUser : parts.UserName;
  out.password = parts.Password.empty() ? s.proxyPassword : parts.Password;
  out.session = OpenSessionFor(s, url);
  if (!out.session) {
    error = L"打开一个Internet连接失败:" + SystemMessage(::GetLastError());
    return false;
  }
  // The order is resolve, connect, send, receive. With the default settings that is 60000, 5000,
  // 60000 and 60000 milliseconds; a timeOut of 0 also leaves connectTimeOut unused.
  if (s.timeOut != 0)
    ::WinHttpSetTimeouts(out.session.get(), int(s.timeOut), int(s.connectTimeOut), int(s.timeOut),
                         int(s.timeOut));
  out.connect.reset(
      ::WinHttpConnect(out.session.get(), parts.HostName.c_str(), INTERNET_PORT(parts.Port), 0));
  if (!out.connect) {
    // The code is saved first because building the message makes further system calls that may
    // overwrite it.
    const DWORD code = ::GetLastError();
    error = L"打开HTTP连接失败:" + CodeAndMessage(code);
    // A failed call leaves no open session behind in the caller's Connection.
    out.session.reset();
    return false;
  }
  // A request line needs a path. An empty path with "?x=1" becomes "/?x=1".
  out.objectPath = parts.UrlPath.empty() ? L"/" : parts.UrlPath;
  out.objectPath += parts.ExtraInfo;
  return true;
}

UniqueInternet OpenRequest(const Connection& c, const wchar_t* method) {
  // No WINHTTP_FLAG_ESCAPE_PERCENT: escapes already in the URL are sent as they are, and
  // WinHTTP escapes only characters that cannot travel unescaped.
  DWORD flags = WINHTTP_FLAG_REFRESH;
  if (c.https) flags |= WINHTTP_FLAG_SECURE;
  UniqueInternet request(::WinHttpOpenRequest(c.connect.get(), method, c.objectPath.c_str(),
                                              L"HTTP/1.1", WINHTTP_NO_REFERER,
                                              WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  // Options cannot be set on a null handle. The caller gets the empty owner back and has to test
  // it.
  if (!request) return request;
  if (c.https) {
    DWORD secure = kIgnoreCertErrors;
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_SECURITY_FLAGS, &secure, sizeof(secure));
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_CLIENT_CERT_CONTEXT,
                       WINHTTP_NO_CLIENT_CERT_CONTEXT, 0);
  }
  // Empty values are not set at all. For these two options WinHTTP counts the length in
  // characters, not in bytes.
  if (!c.userName.empty())
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_USERNAME,
                       const_cast<wchar_t*>(c.userName.c_str()), DWORD(c.userName.size()));
  if (!c.password.empty())
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_PASSWORD,
                       const_cast<wchar_t*>(c.password.c_str()), DWORD(c.password.size()));
  return request;
}

bool AddRequestHeaders(HINTERNET request, IHttpHeader* headers, const RangeRequest* range) {
  // Add and replace together mean that a line with a new name is added and one with a known name
  // takes the place of the earlier one. The order below therefore matters: fixed headers first,
  // the caller's last, so that the caller can override the user agent or content type.
  const DWORD flags = WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE;
  auto add = [&](const std::wstring& line) {
    // The length -1 tells WinHTTP to measure the null-terminated line itself.
    return ::WinHttpAddRequestHeaders(request, line.c_str(), DWORD(-1L), flags) != FALSE;
  };
  if (!add(kUserAgentHeader) || !add(L"Content-type:application/octet-stream")) return false;
  // A start of 0 asks for the whole content and needs no range. A start of 1000 sends
  // "Range:bytes=1000-", meaning from byte 1000 to the end.
  if (range && range->from > 0) {
    if (!add(L"Accept-Ranges:bytes") || !add(L"Range:bytes=" + std::to_wstring(range->from) + L"-"))
      return false;
    // With If-Range the server sends the rest (206) only if the content is unchanged, otherwise
    // the whole (200). SendWithAuth accepts both, so the status tells the caller which one
    // arrived.
    if (!range->ifRange.empty() && !add(L"If-Range:" + range->ifRange)) return false;
  }
  if (headers) {
    const int n = headers->Count();
    for (int i = 0; i < n; ++i) {
      const std::wstring name = headers->Names(i);
      // A line without a name cannot form a header and is passed over.
      if (name.empty()) continue;
      if (!add(name + L":" + headers->ValueFromIndex(i))) return false;
    }
  }
  return true;
}

// Makes one pass per attempt: send, repair what can be repaired, read the status, then finish or
// go round again. Transport failures and authentication challenges use up a pass; other unwelcome
// answers end the loop.
bool SendWithAuth(HINTERNET request, int attempts, const std::string* body, const Connection& c,
                  DWORD& status, std::wstring& error) {
  // Points into the caller's string without copying it, so the body must stay unchanged until the
  // call returns. A resend in a later pass reads it again.
  void* data = body && !body->empty() ? const_cast<char*>(body->data()) : WINHTTP_NO_REQUEST_DATA;
  const DWORD length = body ? DWORD(body->size()) : 0;
  // Receiving is skipped when sending fails, so the last error belongs to the step that failed.
  auto send = [&] {
    return ::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, data, length, length,
                                0) &&
           ::WinHttpReceiveResponse(request, nullptr);
  };
  bool triedAuth = false;
  // Stays 0 while no pass has read a status, which separates a transport failure from an answer.
  status = 0;
  error.clear();
  for (int pass = 0; pass < attempts; ++pass) {
    bool sent = send();
    if (!sent) {
      const DWORD code = ::GetLastError();
      // The server asks for a client certificate: the request states that there is none and is
      // sent once more. This happens within the same pass and costs no attempt.
      if (code == ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED) {
        ::WinHttpSetOption(request, WINHTTP_OPTION_CLIENT_CERT_CONTEXT,
                           WINHTTP_NO_CLIENT_CERT_CONTEXT, 0);
        sent = send();
      } else if (code == ERROR_WINHTTP_SECURE_FAILURE ||
                 code == ERROR_WINHTTP_SECURE_CHANNEL_ERROR) {
        DWORD secure = kIgnoreCertErrors;
        ::WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &secure, sizeof(secure));
        sent = send();
      } else {
        ::SetLastError(code);
      }
    }
    // Covers the first send and the resend alike. The next pass starts at once, without a delay.
    if (!sent) {
      error = CodeAndMessage(::GetLastError());
      continue;
    }
    DWORD size = sizeof(status);
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                               WINHTTP_NO_HEADER_INDEX)) {
      error = SystemMessage(::GetLastError());
      continue;
    }
    if (status == HTTP_STATUS_OK || status == HTTP_STATUS_PARTIAL_CONTENT) {
      error.clear();
      return true;
    }
    if (status == HTTP_STATUS_DENIED || status == HTTP_STATUS_PROXY_AUTH_REQ) {
      // The challenge stays the error unless a later pass gets through.
      error = L"[" + std::to_wstring(status) + L"]" + StatusText(request);
      // Credentials are set once, and the next pass sends them. Answering a challenge therefore
      // takes at least two attempts: with one, the loop ends after setting them and the challenge
      // is returned as the error.
      if (!triedAuth) {
        triedAuth = true;
        DWORD supported = 0, first = 0, target = 0;
        if (::WinHttpQueryAuthSchemes(request, &supported, &first, &target)) {
          // Without an acceptable scheme the next pass repeats the request unchanged.
          if (const DWORD scheme = PickAuthScheme(supported)) {
            // A 407 comes from the proxy, so its credentials go there; for a 401 the target
            // WinHTTP reports is used.
            const DWORD on =
                status == HTTP_STATUS_PROXY_AUTH_REQ ? WINHTTP_AUTH_TARGET_PROXY : target;
            ::WinHttpSetCredentials(request, on, scheme, c.userName.c_str(), c.password.c_str(),
                                    nullptr);
          }
        }
      }
      continue;
    }
    // Repeating would not help here, so the remaining attempts are not used: a missing page
    // returns "[404]" and the server's reason text at once.
    error = L"[" + std::to_wstring(status) + L"]" + StatusText(request);
    return false;
  }
  // Gives the caller a text even if no pass ran, as with attempts of 0.
  if (error.empty()) error = L"[0]" + SystemMessage(ERROR_WINHTTP_INTERNAL_ERROR);
  return false;
}

int64_t QueryContentLength(HINTERNET request) {
  const std::wstring text = QueryHeaderByName(request, L"Content-Length");
  if (text.empty()) return -1;
  int64_t value = 0;
  for (wchar_t ch : text) {
    if (ch == L' ') continue;
    // The limit is tested before multiplying, so that value * 10 + 9 still fits in 64 bits. A
    // number that fails the test gives -1, as does a character other than a digit or space: "12a"
    // is unreadable, not 12.
    if (ch < L'0' || ch > L'9' || value > (INT64_MAX - 9) / 10) return -1;
    value = value * 10 + (ch - L'0');
  }
  return value;
}

bool QueryLastModified(HINTERNET request, SYSTEMTIME& time) {
  DWORD size = sizeof(time);
  // WinHTTP parses the date itself and delivers it in UTC. When the result is false, time holds
  // nothing usable.
  return ::WinHttpQueryHeaders(request, WINHTTP_QUERY_LAST_MODIFIED | WINHTTP_QUERY_FLAG_SYSTEMTIME,
                               WINHTTP_HEADER_NAME_BY_INDEX, &time, &size,
                               WINHTTP_NO_HEADER_INDEX) != FALSE;
}

std::wstring QueryHeaderByName(HINTERNET request, const wchar_t* name) {
  DWORD size = 0;
  ::WinHttpQueryHeaders(request, WINHTTP_QUERY_CUSTOM, name, nullptr, &size,
                        WINHTTP_NO_HEADER_INDEX);
  // A header that exists makes the query without a buffer fail with exactly this error. Another
  // code, such as "header not found", gives the empty result.
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_CUSTOM, name, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
    return {};
  value.resize(size / sizeof(wchar_t));
  return text::TrimControl(value);
}

// The text is meaningful only when the result is true, since the buffer is resized before the
// second query.
bool QueryRawHeaders(HINTERNET request, std::wstring& text) {
  DWORD size = 0;
  ::WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                        nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  text.assign(size / sizeof(wchar_t), L'\0');
  if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                             text.data(), &size, WINHTTP_NO_HEADER_INDEX))
    return false;
  text.resize(size / sizeof(wchar_t));
  // WinHTTP widens header bytes with the ANSI code page; lines that were UTF-8 on the wire
  // (non-ASCII file names, for example) get their text back.
  HeaderLines lines;
  lines.SetText(text, 0);
  std::wstring out;
  for (const std::wstring& line : lines.Lines()) {
    // Turning the line back into ANSI bytes recovers what the server sent, provided the way back
    // gives the same line; otherwise characters were lost and the line is kept. With code page
    // 1252 the bytes C3 A9 arrive as two characters, become the same bytes again and are then read
    // as one "é".
    const std::string bytes = win::WideToAnsi(line);
    out += IsNonAsciiUtf8(bytes) && win::AnsiToWide(bytes) == line ? text::Utf8ToWide(bytes) : line;
    // The last line gets its line break too.
    out += L"\r\n";
  }
  text = std::move(out);
  return true;
}

}  // namespace http

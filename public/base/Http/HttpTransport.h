#pragma once
// The WinHTTP steps that plain requests and downloads share: connecting with the chosen proxy
// mode, opening a request, adding the request headers, sending with authentication and reading
// response headers. Every function runs on the calling thread and reports failures through its
// result and an error text; none throws.
#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <string>

#include "Http/HttpClientIntf.h"
#include "Http/HttpSettings.h"
#include "Http/WinHttpHandle.h"

namespace http {

// The system's message for an error code (WinHTTP's own codes included), without line breaks.
std::wstring SystemMessage(DWORD code);

bool CrackHttpUrl(const std::wstring& url, TURLParts& parts);

struct Connection {
  UniqueInternet session;
  UniqueInternet connect;
  std::wstring objectPath;  // path and query exactly as the caller gave them
  std::wstring userName;
  std::wstring password;
  bool https = false;
};

// Opens session and connection for the URL; on failure fills `error` with the text to report.
bool OpenConnection(const HttpSettings& settings, const std::wstring& url, Connection& out,
                    std::wstring& error);

// Opens a request on the connection (HTTP/1.1, proxy cache bypassed, URL escapes kept as given,
// certificate errors ignored for HTTPS, the connection's credentials set).
UniqueInternet OpenRequest(const Connection& connection, const wchar_t* method);

// Extra headers of a download that resumes: "Range" from `rangeFrom`, "If-Range" when a
// validator is known.
struct RangeRequest {
  int64_t from = 0;
  std::wstring ifRange;
};

// Adds the fixed headers, the range headers (when `range` is given and starts after 0) and
// the caller's lines; false when the system refuses one.
bool AddRequestHeaders(HINTERNET request, IHttpHeader* headers, const RangeRequest* range);

// Sends (with `body` when given) and answers authentication challenges, for up to `attempts`
// passes. True on 200 or 206 with `status` set; otherwise `error` holds a fresh text:
// "[code]message" for a transport failure, "[status]reason" for any other answer.
bool SendWithAuth(HINTERNET request, int attempts, const std::string* body,
                  const Connection& connection, DWORD& status, std::wstring& error);

// Content-Length of the response as 64 bits; -1 when absent or unreadable.
int64_t QueryContentLength(HINTERNET request);
// The response's Last-Modified; false when absent.
bool QueryLastModified(HINTERNET request, SYSTEMTIME& time);
// One response header by name ("" when absent).
std::wstring QueryHeaderByName(HINTERNET request, const wchar_t* name);
// Every response header as CR LF separated lines, the status line first.
bool QueryRawHeaders(HINTERNET request, std::wstring& text);

}  // namespace http

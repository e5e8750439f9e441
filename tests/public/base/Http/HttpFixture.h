#pragma once
// Access to the local fixture server (tests/public/base/Http/fixture_server.py) from the Windows
// tests: its ports, URLs on it, its request log and the MD5 of its generated files.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Http/HttpClientIntf.h"

namespace http_test {

struct FixturePorts {
  int http = 0;
  int https = 0;
  int proxy = 0;
  int authproxy = 0;
  int dual = 0;  // plain HTTP and TLS on one port
};
// Read once from "http_fixture_ports.json" beside the test program.
const FixturePorts& Ports();

std::wstring HttpUrl(const std::wstring& path);   // http://127.0.0.1:<http><path>
std::wstring HttpsUrl(const std::wstring& path);  // https://127.0.0.1:<https><path>
// <scheme>://127.0.0.1:<dual><path>
std::wstring DualUrl(const std::wstring& scheme, const std::wstring& path);
// A site of the server (/site/<site>/...): the folder its files are served from (made when
// missing), its requests so far, and switching it off like a stopped server and on again.
std::wstring SiteFolder(const std::wstring& site);  // with a trailing backslash
struct SiteLog {
  int hits = 0;
  std::vector<std::string> paths;    // the request targets in order
  std::vector<std::string> schemes;  // "http" or "https" for each
};
SiteLog SiteRequests(const std::wstring& site);
void SetSiteDown(const std::wstring& site, bool down);

// A name unique to this process and call, for files on the server and on disk.
std::wstring UniqueName(const std::wstring& prefix);

// Plain GET of a fixture path as bytes (a direct client of its own).
std::string Fetch(const std::wstring& path);
nlohmann::json FetchJson(const std::wstring& path);
// The server's request log of /file/*/<name>.
nlohmann::json FileLog(const std::wstring& name);
// The server's MD5 of /file/<size>/<name>?v=<version>.
std::string ServerMd5(int64_t size, const std::wstring& name, int version = 1);
// MD5 (lower-case hex) computed here with the system's crypto provider.
std::string Md5Hex(const std::string& bytes);

// A direct client (no proxy) for tests that do not test proxy modes.
http::ComRef<http::IHttpClient> DirectClient();

// Records the notifications of a download; `abortWhen` decides the Abort flag.
struct NotifyRecorder {
  std::vector<http::THttpDownloadInfo> events;
  std::function<bool(const http::THttpDownloadInfo&)> abortWhen;
  http::TDownloadNotifyEvent Event();
  const http::THttpDownloadInfo* Last(http::TFileTranState state) const;
};

}  // namespace http_test

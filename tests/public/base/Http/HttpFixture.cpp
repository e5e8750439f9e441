/*
 * Helpers that let a test talk to the local fixture server and check what it saw. URLs are built
 * from ports read once; Fetch sends a path through a fresh direct client, and the JSON and log
 * helpers parse what it returns. Md5Hex works locally, without the server, and NotifyRecorder
 * turns a download's callbacks into a list the test can search afterwards.
 */
#include "HttpFixture.h"

#include <wincrypt.h>

#include <atomic>
#include <cstdio>

#include "Text/Utf.h"
#include "support/TestSupport.h"

namespace http_test {

const FixturePorts& Ports() {
  static const FixturePorts ports = [] {
    FixturePorts p;
    const std::string text =
        testing_support::ReadFileBytes(testing_support::ExeDir() + L"http_fixture_ports.json");
    // Parsing without exceptions yields a discarded value on bad text; it is no object, so every
    // port stays 0.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_object()) {
      p.http = j.value("http", 0);
      p.https = j.value("https", 0);
      p.proxy = j.value("proxy", 0);
      p.authproxy = j.value("authproxy", 0);
      p.dual = j.value("dual", 0);
    }
    return p;
  }();
  return ports;
}

std::wstring HttpUrl(const std::wstring& path) {
  return L"http://127.0.0.1:" + std::to_wstring(Ports().http) + path;
}

std::wstring HttpsUrl(const std::wstring& path) {
  return L"https://127.0.0.1:" + std::to_wstring(Ports().https) + path;
}

std::wstring DualUrl(const std::wstring& scheme, const std::wstring& path) {
  return scheme + L"://127.0.0.1:" + std::to_wstring(Ports().dual) + path;
}

std::wstring SiteFolder(const std::wstring& site) {
  // CreateDirectoryW makes one level at a time, so the parent comes first. Folders that already
  // exist make the calls fail harmlessly.
  const std::wstring folder = testing_support::ExeDir() + L"fixture-site\\" + site + L"\\";
  ::CreateDirectoryW((testing_support::ExeDir() + L"fixture-site").c_str(), nullptr);
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

SiteLog SiteRequests(const std::wstring& site) {
  SiteLog log;
  const auto j = FetchJson(L"/site-hits/" + site);
  // An answer that is not a JSON object reads as a site with no requests.
  if (!j.is_object()) return log;
  log.hits = j.value("hits", 0);
  for (const auto& p : j.value("paths", nlohmann::json::array())) {
    log.paths.push_back(p.get<std::string>());
  }
  for (const auto& s : j.value("schemes", nlohmann::json::array())) {
    log.schemes.push_back(s.get<std::string>());
  }
  return log;
}

void SetSiteDown(const std::wstring& site, bool down) {
  Fetch((down ? L"/site-down/" : L"/site-up/") + site);
}

std::wstring UniqueName(const std::wstring& prefix) {
  // The server keeps what it saw of a name (its request log, its released holds, its one-time
  // cuts) for the whole test run, and Wine hands a finished process's id to the next one soon:
  // the process id alone would give a later test the earlier one's history.
  static const std::wstring process = [] {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return std::to_wstring(::GetCurrentProcessId()) + L"." + std::to_wstring(now.QuadPart);
  }();
  // Atomic, so threads calling at once still get different numbers; the first call with "a" ends
  // in "-1".
  static std::atomic<int> counter{0};
  return prefix + L"-" + process + L"-" + std::to_wstring(++counter);
}

http::ComRef<http::IHttpClient> DirectClient() {
  auto client = http::NewHttpClient();
  // Set explicitly because a new client follows the user's proxy settings by default.
  client->SetAccessType(http::THttpAccessType::hatDirectToInternet);
  return client;
}

std::string Fetch(const std::wstring& path) {
  std::wstring text;
  // The success flag is dropped, so callers judge a request by the text alone.
  DirectClient()->GetText(HttpUrl(path), nullptr, nullptr, text);
  return text::WideToUtf8(text);
}

nlohmann::json FetchJson(const std::wstring& path) {
  return nlohmann::json::parse(Fetch(path), nullptr, false);
}

nlohmann::json FileLog(const std::wstring& name) { return FetchJson(L"/log/" + name); }

std::string ServerMd5(int64_t size, const std::wstring& name, int version) {
  return Fetch(L"/md5/" + std::to_wstring(size) + L"/" + name + L"?v=" + std::to_wstring(version));
}

namespace {

struct CryptProvider {
  HCRYPTPROV h = 0;
  ~CryptProvider() {
    if (h) ::CryptReleaseContext(h, 0);
  }
};
struct CryptHash {
  HCRYPTHASH h = 0;
  ~CryptHash() {
    if (h) ::CryptDestroyHash(h);
  }
};

}  // namespace

std::string Md5Hex(const std::string& bytes) {
  // Declared before the hash, so it is destroyed after it: a hash must go before its provider is
  // released.
  CryptProvider provider;
  CryptHash hash;
  BYTE digest[16];
  DWORD size = sizeof(digest);
  // The first failing call stops the chain, and the empty result cannot match a real digest of 32
  // digits. CRYPT_VERIFYCONTEXT avoids needing a stored key container.
  if (!::CryptAcquireContextW(&provider.h, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) ||
      !::CryptCreateHash(provider.h, CALG_MD5, 0, 0, &hash.h) ||
      !::CryptHashData(hash.h, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()),
                       0) ||
      !::CryptGetHashParam(hash.h, HP_HASHVAL, digest, &size, 0))
    return {};
  std::string hex;
  // Two digits and the terminator; byte 10 becomes "0a".
  char two[3];
  for (BYTE b : digest) {
    std::snprintf(two, sizeof(two), "%02x", b);
    hex += two;
  }
  return hex;
}

namespace {

void __stdcall RecordNotify(void* data, const http::THttpDownloadInfo* info, BYTE* abort) {
  auto* recorder = static_cast<NotifyRecorder*>(data);
  // Recorded before abortWhen is asked, so the notification that triggers the abort is in the list
  // too. The flag is left untouched otherwise.
  recorder->events.push_back(*info);
  if (recorder->abortWhen && recorder->abortWhen(*info)) *abort = 1;
}

}  // namespace

http::TDownloadNotifyEvent NotifyRecorder::Event() {
  http::TDownloadNotifyEvent e;
  e.Code = &RecordNotify;
  // The event keeps a bare pointer, so the recorder must stay alive and in place while
  // notifications can arrive.
  e.Data = this;
  return e;
}

// Searches from the newest back and returns null when the state never came. The pointer leads into
// events, so a later notification may invalidate it.
const http::THttpDownloadInfo* NotifyRecorder::Last(http::TFileTranState state) const {
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->State == state) return &*it;
  return nullptr;
}

}  // namespace http_test

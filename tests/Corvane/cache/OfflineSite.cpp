/*
 * Builds a small test site on disk, hands its settings to a client process, and reads back what
 * that process stored and logged. The two sides meet only in the CACHE_ environment variables:
 * SiteSetup::Child writes them in the test process and OpenStartPage reads them in the client, so
 * a name or format changed in one must change in the other. WritePage has to run before the client
 * opens the page, and ReadStored looks at the client's folder from outside.
 */
#include "OfflineSite.h"

#include "HttpFixture.h"
#include "Win/Ansi.h"
#include "Win/FileText.h"
#include "Win/FolderEntries.h"
#include "cache/CacheText.h"
#include "shell/Quillon.h"
#include "windows/FrameworkWindows.h"

namespace offline_test {
namespace {

std::wstring Env(const wchar_t* name) { return testing_support::EnvVar(name); }

}  // namespace

// Each script adds its own number to window.sum, so the title shows whether all of them ran: 3
// scripts give 1+2+3 = 6, 9 give 45, and a script that did not load lowers the sum. The
// XMLHttpRequest is synchronous, so its status is known when the title is set.
void WritePage(const std::wstring& site, int scripts, const std::string& extra) {
  const std::wstring folder = http_test::SiteFolder(site);
  std::string html = "<html><head><title>start</title>\n";
  for (int i = 1; i <= scripts; ++i) {
    const std::string name = "r" + std::to_string(i) + ".js";
    html += "<script src=\"" + name + "\"></script>\n";
    testing_support::WriteFileBytes(folder + win::Utf8ToWide(name),
                                    "window.sum = (window.sum || 0) + " + std::to_string(i) + ";");
  }
  html +=
      extra +
      "</head><body><script>\n"
      "var x = new XMLHttpRequest(); x.open('GET', 'live.txt?time=1', false); x.send();\n"
      "document.title = 'done ' + window.sum + ' ' + x.status + ' ' + x.statusText + ' net ' +\n"
      "    Quillon.GetControlParams('Quillon', 'Net', 'State', '');\n"
      "</script></body></html>";
  testing_support::WriteFileBytes(folder + L"index.html", html);
  testing_support::WriteFileBytes(folder + L"live.txt", "live");
  testing_support::WriteFileBytes(folder + L"version.txt", "version=1");
}

SiteSetup::SiteSetup() : site(http_test::UniqueName(L"cache")) {}

std::wstring SiteSetup::Url(const std::wstring& path) const { return Url(scheme, path); }

std::wstring SiteSetup::Url(const std::wstring& urlScheme, const std::wstring& path) const {
  return http_test::DualUrl(urlScheme, L"/site/" + site + L"/" + path);
}

testing_support::ChildOptions SiteSetup::Child() const {
  testing_support::ChildOptions o;
  o.env = {
      {L"CACHE_START", Url(startPage)},
      {L"CACHE_SOURCE", sourceUrl.empty() ? Url(startPage) : sourceUrl},
      {L"CACHE_HOST", L"127.0.0.1:" + std::to_wstring(http_test::Ports().dual) + L"/site/" + site},
      {L"CACHE_VERSION", versionCheck && scheme == L"http" ? Url(L"version.txt") : L""},
      {L"CACHE_LIMIT", std::to_wstring(limit)},
      {L"CACHE_SWITCH", switchHttps ? L"1" : L"0"},
      {L"CACHE_PREBUFFER", preBuffer ? L"1" : L"0"},
      {L"CACHE_TIMEOUT", std::to_wstring(requestTimeOutMs)},
      {L"CACHE_TITLE", win::Utf8ToWide(title)}};
  return o;
}

// When there is no index file, index keeps its default value, so check hasIndex first.
StoredSite ReadStored(const bridge_test::EngineFolder& folder) {
  StoredSite s;
  const std::wstring dir = folder / L"DataBuffer\\site\\";
  win::ForEachEntry(dir, [&](const WIN32_FIND_DATAW& d) {
    if (cache::IsStoredFileName(std::wstring_view(d.cFileName))) s.files.push_back(d.cFileName);
  });
  std::string bytes;
  s.hasIndex = win::ReadFileBytes(dir + cache::kIndexFileName, bytes);
  if (s.hasIndex) s.index = cache::DecodeIndex(bytes);
  return s;
}

// Matches do not overlap, and line must not be empty, as the search moves on by its length.
std::size_t Occurrences(const std::string& logs, const char* line) {
  const std::string ansi = bridge_test::Ansi(line);
  std::size_t n = 0;
  for (std::size_t p = 0; (p = logs.find(ansi, p)) != std::string::npos; p += ansi.size()) ++n;
  return n;
}

bool OpenStartPage(bridge_test::Host& host) {
  shell::TQuillon& q = shell::GetQuillon();
  rules::TControlParams& cp = q.ControlParams;
  cp.surl = Env(L"CACHE_START");
  cp.sSrcUrl = Env(L"CACHE_SOURCE");
  cp.sVerUrl = Env(L"CACHE_VERSION");
  // A limit of -1 becomes 0xFFFFFFFF through the cast.
  cp.iLimitRequest = std::uint32_t(std::stoi(Env(L"CACHE_LIMIT")));
  cp.Browser.EnablePreBuffer = Env(L"CACHE_PREBUFFER") == L"1";
  cp.Browser.switchhttps = Env(L"CACHE_SWITCH") == L"1";
  if (const int timeout = std::stoi(Env(L"CACHE_TIMEOUT")); timeout > 0)
    cp.iRequestTimeOut = std::uint32_t(timeout);
  // Child does not set this one; a test adds it itself, and std::stoi would throw on an empty
  // text.
  const std::wstring health = Env(L"CACHE_HEALTH");
  if (!health.empty()) cp.Browser.iAutoClearBuffer = std::stoi(health);
  q.FlstOffLineHost = {{L"site", Env(L"CACHE_HOST")}};
  windows::CreateFrameworkMainWindow(false);
  if (!windows::OpenMainBrowserWindow(true, &host, host.Handler())) return false;
  const std::wstring title = Env(L"CACHE_TITLE");
  // With an empty title, success means only that the window opened.
  return title.empty() || host.WaitTitle(win::WideToAnsi(title), 30000);
}

std::string TodayLog() {
  std::string all;
  win::ForEachEntry(shell::TQuillon::LibraryFolder() + L"Temp\\", [&](const WIN32_FIND_DATAW& d) {
    all +=
        testing_support::ReadFileBytes(shell::TQuillon::LibraryFolder() + L"Temp\\" + d.cFileName);
  });
  return all;
}

// A line already in the logs counts at once. The second pump's condition is never true, so it
// handles messages for another 500 ms without changing the result.
bool PumpUntilLogged(bridge_test::Host& host, const char* line) {
  const std::string ansi = bridge_test::Ansi(line);
  const bool seen = host.Pump([&] { return TodayLog().find(ansi) != std::string::npos; }, 20000);
  host.Pump([] { return false; }, 500);
  return seen;
}

}  // namespace offline_test

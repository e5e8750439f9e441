// The offline cache with the stand-in engine and the local fixture server, each run in a client
// process of its own (laid out as an installation): a page of a listed host stored once the save
// gate opens, served from the cache by a new process without asking the server, served while the
// server is down; the gate shut by too few requests or a failed one; an https start page that
// fails switching to http once and saving the switch.
#include <gtest/gtest.h>

#include <algorithm>

#include "../bridge/BridgeFixture.h"
#include "HttpFixture.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/FolderEntries.h"
#include "cache/CacheText.h"
#include "cache/IndexFile.h"
#include "shell/Quillon.h"
#include "support/TestSupport.h"
#include "windows/FrameworkWindows.h"

using namespace bridge_test;

namespace {

constexpr int kScripts = 9;      // with the page itself, 10 requests of the listed host
constexpr int kScriptsSum = 45;  // 1 + ... + 9, what the page adds up when every script ran

std::wstring Env(const wchar_t* name) { return testing_support::EnvVar(name); }

// A page of `scripts` scripts of its own site; its title reports the scripts' sum, the status of
// a fresh ("time=") request and the network state the page objects report ("Quillon", "Net",
// "State"). `extra` goes into the head after the scripts.
void WritePage(const std::wstring& site, int scripts, const std::string& extra = "") {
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

struct SiteSetup {
  std::wstring site = http_test::UniqueName(L"cache");
  std::wstring scheme = L"http";
  int limit = -1;
  bool switchHttps = false;
  std::string title = "done 45 200 OK net 1";  // UTF-8
  std::wstring startPage = L"index.html";
  std::wstring Url(const std::wstring& path) const {
    return http_test::DualUrl(scheme, L"/site/" + site + L"/" + path);
  }
  // What the child reads.
  testing_support::ChildOptions Child() const {
    testing_support::ChildOptions o;
    o.env = {{L"CACHE_START", Url(startPage)},
             {L"CACHE_HOST",
              L"127.0.0.1:" + std::to_wstring(http_test::Ports().dual) + L"/site/" + site},
             {L"CACHE_VERSION", scheme == L"http" ? Url(L"version.txt") : L""},
             {L"CACHE_LIMIT", std::to_wstring(limit)},
             {L"CACHE_SWITCH", switchHttps ? L"1" : L"0"},
             {L"CACHE_TITLE", win::Utf8ToWide(title)}};
    return o;
  }
};

// The stored contents and the index of the test site's cache folder.
struct StoredSite {
  std::vector<std::wstring> files;  // GUID-named
  cache::IndexReadResult index;
  bool hasIndex = false;
};

StoredSite ReadStored(const EngineFolder& folder) {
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

// ---- child side ----

// Configures the offline cache like a manifest would and opens the main browser window on the
// start page, as InitWebCore and InitMainForm do; true once the page shows the expected title.
bool OpenStartPage(Host& host) {
  shell::TQuillon& q = shell::GetQuillon();
  rules::TControlParams& cp = q.ControlParams;
  cp.surl = Env(L"CACHE_START");
  cp.sSrcUrl = cp.surl;
  cp.sVerUrl = Env(L"CACHE_VERSION");
  cp.iLimitRequest = std::uint32_t(std::stoi(Env(L"CACHE_LIMIT")));
  cp.Browser.EnablePreBuffer = true;
  cp.Browser.switchhttps = Env(L"CACHE_SWITCH") == L"1";
  const std::wstring health = Env(L"CACHE_HEALTH");
  if (!health.empty()) cp.Browser.iAutoClearBuffer = std::stoi(health);
  q.FlstOffLineHost = {{L"site", Env(L"CACHE_HOST")}};
  windows::CreateFrameworkMainWindow(false);
  if (!windows::OpenMainBrowserWindow(true, &host, host.Handler())) return false;
  return host.WaitTitle(win::WideToAnsi(Env(L"CACHE_TITLE")), 30000);
}

std::string TodayLog() {
  std::string all;
  win::ForEachEntry(shell::TQuillon::LibraryFolder() + L"Temp\\", [&](const WIN32_FIND_DATAW& d) {
    all +=
        testing_support::ReadFileBytes(shell::TQuillon::LibraryFolder() + L"Temp\\" + d.cFileName);
  });
  return all;
}

// How often a line (UTF-8) stands in the day logs.
std::size_t Occurrences(const std::string& logs, const char* line) {
  const std::string ansi = Ansi(line);
  std::size_t n = 0;
  for (std::size_t p = 0; (p = logs.find(ansi, p)) != std::string::npos; p += ansi.size()) ++n;
  return n;
}

// Handles messages until the day log holds `line` (UTF-8), then a little longer so that the
// cache's thread has passed once more.
bool PumpUntilLogged(Host& host, const char* line) {
  const std::string ansi = Ansi(line);
  const bool seen = host.Pump([&] { return TodayLog().find(ansi) != std::string::npos; }, 20000);
  host.Pump([] { return false; }, 500);
  return seen;
}

}  // namespace

// The chain of one site: stored by a first process, then served from the cache by new ones.
TEST(OfflineCache, PageIsStoredThenServedFromTheCacheWithoutTheServer) {
  EngineFolder folder(RenderMode::Thread);
  SiteSetup setup;
  WritePage(setup.site, kScripts,
            "<script src=\"t.js?time=1\"></script>\n"
            "<script src=\"k.js?catchkey=Shared/K.JS\"></script>\n");
  testing_support::WriteFileBytes(http_test::SiteFolder(setup.site) + L"t.js", "var t = 1;");
  testing_support::WriteFileBytes(http_test::SiteFolder(setup.site) + L"k.js", "var k = 1;");

  // First process: everything from the server; stored once the gate opened (limit -1).
  ASSERT_TRUE(folder.Run("OfflineCacheChild", "LoadsAndWaitsForTheIndex", 90000, setup.Child()));
  const StoredSite stored = ReadStored(folder);
  ASSERT_TRUE(stored.hasIndex);
  EXPECT_EQ(stored.index.error, cache::IndexError::None);
  // The page, its scripts and the resource the server named by "Catch-Key" (stored under that
  // name); not the fresh ("time=") ones.
  EXPECT_EQ(stored.index.entries.size(), std::size_t(kScripts + 2));
  EXPECT_EQ(stored.files.size(), std::size_t(kScripts + 2));
  EXPECT_EQ(std::count_if(stored.index.entries.begin(), stored.index.entries.end(),
                          [](const cache::IndexEntry& e) { return e.sIndexKey == "shared/k.js"; }),
            1);
  for (const auto& e : stored.index.entries) {
    EXPECT_EQ(e.sUrl.find("time="), std::string::npos) << e.sUrl << " was stored";
    EXPECT_TRUE(
        win::FileExists(folder / (L"DataBuffer\\site\\" + win::AnsiToWide(e.sStoreFileName))));
  }
  EXPECT_EQ(testing_support::ReadFileBytes(folder / L"DataBuffer\\version.txt"), "version=1");
  const int firstHits = http_test::SiteRequests(setup.site).hits;

  // A new process pre-loads the page from the cache: the server sees only the version check, the
  // fresh ("time=") requests and the resource stored under the server's name (a pre-load finds
  // resources by their URL).
  ASSERT_TRUE(folder.Run("OfflineCacheChild", "LoadsFromTheCache", 90000, setup.Child()));
  const auto second = http_test::SiteRequests(setup.site);
  const std::vector<std::string> asked(second.paths.begin() + firstHits, second.paths.end());
  const std::string prefix = "/site/" + win::WideToAnsi(setup.site) + "/";
  EXPECT_EQ(asked, (std::vector<std::string>{prefix + "version.txt", prefix + "t.js?time=1",
                                             prefix + "k.js?catchkey=Shared/K.JS",
                                             prefix + "live.txt?time=1"}));

  // The server stopped: the version check fails, cached resources are served and the others
  // answer 500.
  http_test::SetSiteDown(setup.site, true);
  setup.title = "done 45 500 内部服务器错误。 net 0";
  EXPECT_TRUE(folder.Run("OfflineCacheChild", "LoadsFromTheCache", 90000, setup.Child()));
  http_test::SetSiteDown(setup.site, false);
  const std::string logs = folder.DayLogs();
  EXPECT_NE(logs.find(Ansi("获取版本失败[]：")), std::string::npos);
  EXPECT_NE(logs.find(Ansi("[未被缓存，但网无法连接]")), std::string::npos);
  win::DeleteFolderTree(http_test::SiteFolder(setup.site));
}

TEST(OfflineCacheChild, DISABLED_LoadsAndWaitsForTheIndex) {
  Host host;
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(OpenStartPage(host));
  const std::wstring index = shell::TQuillon::LibraryFolder() + L"DataBuffer\\site\\MainIndex.idx";
  EXPECT_TRUE(host.Pump([&] { return win::FileExists(index); }, 20000)) << "no index was written";
  EndChild();
}

TEST(OfflineCacheChild, DISABLED_LoadsFromTheCache) {
  Host host;
  ASSERT_TRUE(host.started());
  EXPECT_TRUE(OpenStartPage(host));
  EndChild();
}

// The save gate stays shut after a load with fewer requests than the limit, or with a request
// that failed; with the limit -1 the same page is stored (above).
TEST(OfflineCache, GateStaysShutForTooFewRequestsOrAFailedOne) {
  {
    EngineFolder folder(RenderMode::Thread);
    SiteSetup setup;
    setup.limit = 15;
    WritePage(setup.site, kScripts);
    ASSERT_TRUE(folder.Run("OfflineCacheChild", "LoadsUntilTheGateDecides", 90000, setup.Child()));
    EXPECT_NE(folder.DayLogs().find(Ansi("页面加载请求次数少于15次，所以资源缓存不生效！")),
              std::string::npos);
    EXPECT_FALSE(ReadStored(folder).hasIndex);
    EXPECT_TRUE(ReadStored(folder).files.empty());
    win::DeleteFolderTree(http_test::SiteFolder(setup.site));
  }
  {
    EngineFolder folder(RenderMode::Thread);
    ::CreateDirectoryW((folder / L"offLine").c_str(), nullptr);
    testing_support::WriteFileBytes(folder / L"offLine\\OffLine.html", "<title>offline</title>");
    SiteSetup setup;
    WritePage(setup.site, kScripts, "<script src=\"gone.js?drop=1\"></script>\n");
    auto child = setup.Child();
    child.env.emplace_back(L"CACHE_FAILING_PAGE", setup.Url(L"gone.html?drop=1"));
    ASSERT_TRUE(folder.Run("OfflineCacheChild", "LoadsUntilTheGateDecides", 90000, child));
    EXPECT_NE(folder.DayLogs().find(Ansi("页面加载时发生了1次错误，所以资源缓存不生效！")),
              std::string::npos);
    EXPECT_FALSE(ReadStored(folder).hasIndex);
    win::DeleteFolderTree(http_test::SiteFolder(setup.site));
  }
}

TEST(OfflineCacheChild, DISABLED_LoadsUntilTheGateDecides) {
  Host host;
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(OpenStartPage(host));
  EXPECT_TRUE(PumpUntilLogged(host, "缓存触发"));
  // A listed page whose request fails with nothing cached ends as a load error the frame sees:
  // "OnLoadFailed" and the offline page.
  const std::wstring failing = Env(L"CACHE_FAILING_PAGE");
  if (!failing.empty()) {
    ASSERT_TRUE(host.Open(win::WideToAnsi(failing)));
    EXPECT_TRUE(host.WaitTitle("offline"));
    const auto failed = host.FindEvent(11, "OnLoadFailed");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->params.at("URL"), win::WideToAnsi(failing));
  }
  EndChild();
}

// A page that reports a failed load ("core.loadResult" 0) while the health check runs makes the
// frame clear the cache and reload the page once, without storing it again.
TEST(OfflineCache, FailedLoadResultClearsTheCacheOnce) {
  EngineFolder folder(RenderMode::Thread);
  SiteSetup setup;
  WritePage(setup.site, kScripts,
            "<script>if (location.href.indexOf('health') >= 0)\n"
            "  external.SyncCallFun('core.loadResult', 0);</script>\n");
  ASSERT_TRUE(folder.Run("OfflineCacheChild", "LoadsAndWaitsForTheIndex", 90000, setup.Child()));
  ASSERT_EQ(ReadStored(folder).files.size(), std::size_t(kScripts + 1));

  setup.startPage = L"index.html?health=1";
  auto child = setup.Child();
  child.env.emplace_back(L"CACHE_HEALTH", L"600000");
  ASSERT_TRUE(folder.Run("OfflineCacheChild", "ClearsTheCacheOnAFailedLoad", 90000, child));
  const StoredSite after = ReadStored(folder);
  EXPECT_TRUE(after.files.empty());
  EXPECT_FALSE(after.hasIndex);
  const std::string logs = folder.DayLogs();
  EXPECT_NE(logs.find(Ansi("当前页面加载失败，开启清理缓存!")), std::string::npos);
  EXPECT_EQ(Occurrences(logs, "自动清缓存并重新加载页面END"), 1u);
  win::DeleteFolderTree(http_test::SiteFolder(setup.site));
}

TEST(OfflineCacheChild, DISABLED_ClearsTheCacheOnAFailedLoad) {
  Host host;
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(OpenStartPage(host));
  EXPECT_TRUE(PumpUntilLogged(host, "自动清缓存并重新加载页面END"));
  // The reloaded page reports its failure again: the check is over for this frame.
  host.Pump([] { return false; }, 2000);
  EndChild();
}

// The https start page fails (the server closes its TLS connections unanswered); the frame
// loads it over http once and, as that load made enough requests without an error, saves the
// switch for the next start.
TEST(OfflineCache, FailingHttpsStartPageSwitchesToHttpOnceAndSavesIt) {
  EngineFolder folder(RenderMode::Thread);
  SiteSetup setup;
  setup.scheme = L"https";
  setup.startPage = L"index.html?nohttps=1";
  setup.switchHttps = true;
  WritePage(setup.site, kScripts + 2);
  setup.title = "done 66 200 OK net 1";
  ASSERT_TRUE(folder.Run("OfflineCacheChild", "SwitchesAndSavesTheSwitch", 90000, setup.Child()));
  EXPECT_NE(
      testing_support::ReadFileBytes(folder / L"Config\\userConfig.ini").find("SwithToHttp=1"),
      std::string::npos);
  const std::string logs = folder.DayLogs();
  EXPECT_NE(logs.find(Ansi("通知协议判断")), std::string::npos);
  EXPECT_NE(logs.find(Ansi("切换到Http协议成功：")), std::string::npos);
  EXPECT_EQ(Occurrences(logs, "开始自动切入http协议"), 1u);
  win::DeleteFolderTree(http_test::SiteFolder(setup.site));
}

TEST(OfflineCacheChild, DISABLED_SwitchesAndSavesTheSwitch) {
  Host host;
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(OpenStartPage(host));
  EXPECT_TRUE(PumpUntilLogged(host, "切换到Http协议成功："));
  EXPECT_EQ(shell::GetQuillon().GetAppRunState(L"SwithToHttp", L"0"), L"1");
  EndChild();
}

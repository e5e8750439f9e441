// The offline cache with the stand-in engine and the local fixture server, each run in a client
// process of its own (laid out as an installation): a page of a listed host stored once the save
// gate opens (only answers with a success status), served from the cache by a new process
// without asking the server, served while the server is down, a stored entry whose file is gone
// loaded from the server again; the gate shut by too few requests or a failed one, and nothing
// queued while it cannot open; a failed load result clearing the cache.
#include <gtest/gtest.h>

#include <algorithm>

#include "HttpFixture.h"
#include "OfflineSite.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "cache/ResManage.h"
#include "shell/Quillon.h"

using namespace bridge_test;
using namespace offline_test;

// The chain of one site: stored by a first process, then served from the cache by new ones.
TEST(OfflineCache, PageIsStoredThenServedFromTheCacheWithoutTheServer) {
  EngineFolder folder(RenderMode::Thread);
  SiteSetup setup;
  // Besides the scripts: a fresh one, one the server names by "Catch-Key", and a script and a
  // page script the server does not have (404).
  WritePage(setup.site, kScripts,
            "<script src=\"t.js?time=1\"></script>\n"
            "<script src=\"k.js?catchkey=Shared/K.JS\"></script>\n"
            "<script src=\"missing.js\"></script>\n"
            "<script src=\"missing.pas\"></script>\n");
  testing_support::WriteFileBytes(http_test::SiteFolder(setup.site) + L"t.js", "var t = 1;");
  testing_support::WriteFileBytes(http_test::SiteFolder(setup.site) + L"k.js", "var k = 1;");

  // First process: everything from the server; stored once the gate opened (limit -1).
  ASSERT_TRUE(folder.Run("OfflineCacheChild", "LoadsAndWaitsForTheIndex", 90000, setup.Child()));
  const StoredSite stored = ReadStored(folder);
  ASSERT_TRUE(stored.hasIndex);
  EXPECT_EQ(stored.index.error, cache::IndexError::None);
  // The page, its scripts and the resource the server named by "Catch-Key" (stored under that
  // name); not the fresh ("time=") ones, and no answer without a success status.
  EXPECT_EQ(stored.index.entries.size(), std::size_t(kScripts + 2));
  EXPECT_EQ(stored.files.size(), std::size_t(kScripts + 2));
  EXPECT_EQ(std::count_if(stored.index.entries.begin(), stored.index.entries.end(),
                          [](const cache::IndexEntry& e) { return e.sIndexKey == "shared/k.js"; }),
            1);
  for (const auto& e : stored.index.entries) {
    EXPECT_EQ(e.sUrl.find("time="), std::string::npos) << e.sUrl << " was stored";
    EXPECT_EQ(e.sUrl.find("missing"), std::string::npos) << e.sUrl << " was stored";
    EXPECT_TRUE(
        win::FileExists(folder / (L"DataBuffer\\site\\" + win::AnsiToWide(e.sStoreFileName))));
  }
  EXPECT_EQ(testing_support::ReadFileBytes(folder / L"DataBuffer\\version.txt"), "version=1");
  // The page script's error answer reached the frame as no script at all, not as script text.
  const std::string firstLogs = folder.DayLogs();
  EXPECT_NE(firstLogs.find(Ansi("无法加载：") + win::WideToAnsi(setup.Url(L"missing.pas"))),
            std::string::npos);
  EXPECT_EQ(firstLogs.find(Ansi("程序运行异常")), std::string::npos);
  const int firstHits = http_test::SiteRequests(setup.site).hits;

  // A new process pre-loads the page from the cache: the server sees only the version check, the
  // fresh ("time=") requests, the resource stored under the server's name (a pre-load finds
  // resources by their URL) and the ones it had not.
  ASSERT_TRUE(folder.Run("OfflineCacheChild", "LoadsFromTheCache", 90000, setup.Child()));
  const auto second = http_test::SiteRequests(setup.site);
  const std::vector<std::string> asked(second.paths.begin() + firstHits, second.paths.end());
  const std::string prefix = "/site/" + win::WideToAnsi(setup.site) + "/";
  EXPECT_EQ(asked,
            (std::vector<std::string>{prefix + "version.txt", prefix + "t.js?time=1",
                                      prefix + "k.js?catchkey=Shared/K.JS", prefix + "missing.js",
                                      prefix + "missing.pas", prefix + "live.txt?time=1"}));

  // The server stopped: the version check fails, cached resources are served and the others
  // answer 500.
  http_test::SetSiteDown(setup.site, true);
  setup.title = "done 45 500 内部服务器错误。 net 0";
  EXPECT_TRUE(folder.Run("OfflineCacheChild", "LoadsFromTheCache", 90000, setup.Child()));
  http_test::SetSiteDown(setup.site, false);
  const std::string logs = folder.DayLogs();
  EXPECT_NE(logs.find(Ansi("获取版本失败[]：")), std::string::npos);
  EXPECT_NE(logs.find(Ansi("[未被缓存，但网无法连接]")), std::string::npos);

  // A stored file gone from the folder (its entry still in the index): that resource alone
  // comes from the server again.
  const auto r3 = std::find_if(stored.index.entries.begin(), stored.index.entries.end(),
                               [](const cache::IndexEntry& e) { return e.sIndexKey == "/r3.js"; });
  ASSERT_NE(r3, stored.index.entries.end());
  ASSERT_TRUE(::DeleteFileW(
      (folder / (L"DataBuffer\\site\\" + win::AnsiToWide(r3->sStoreFileName))).c_str()));
  setup.title = "done 45 200 OK net 1";
  const int beforeMissing = http_test::SiteRequests(setup.site).hits;
  ASSERT_TRUE(folder.Run("OfflineCacheChild", "LoadsFromTheCache", 90000, setup.Child()));
  const auto fourth = http_test::SiteRequests(setup.site);
  const std::vector<std::string> askedAgain(fourth.paths.begin() + beforeMissing,
                                            fourth.paths.end());
  EXPECT_NE(std::find(askedAgain.begin(), askedAgain.end(), prefix + "r3.js"), askedAgain.end());
  EXPECT_EQ(std::find(askedAgain.begin(), askedAgain.end(), prefix + "r2.js"), askedAgain.end());
  win::DeleteFolderTree(http_test::SiteFolder(setup.site));
}

TEST(OfflineCacheChild, DISABLED_LoadsAndWaitsForTheIndex) {
  Host host;
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(OpenStartPage(host));
  // The save writes the index, then the server's version: both, before the process ends.
  const std::wstring buffer = shell::TQuillon::LibraryFolder() + L"DataBuffer\\";
  EXPECT_TRUE(host.Pump(
      [&] {
        return win::FileExists(buffer + L"site\\MainIndex.idx") &&
               win::FileExists(buffer + L"version.txt");
      },
      20000))
      << "no index or no version was written";
  EndChild();
}

TEST(OfflineCacheChild, DISABLED_LoadsFromTheCache) {
  Host host;
  ASSERT_TRUE(host.started());
  EXPECT_TRUE(OpenStartPage(host));
  EndChild();
}

// The save gate stays shut after a load with fewer requests than the limit, or with a request
// that failed (then nothing waits in the queue any more), and without pre-loading nothing is
// queued at all; with the limit -1 the same page is stored (above).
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
  {
    EngineFolder folder(RenderMode::Thread);
    SiteSetup setup;
    setup.preBuffer = false;
    WritePage(setup.site, kScripts);
    ASSERT_TRUE(folder.Run("OfflineCacheChild", "QueuesNothing", 90000, setup.Child()));
    EXPECT_NE(folder.DayLogs().find(Ansi("资源缓存本轮无法生效（未开启预加载）")),
              std::string::npos);
    EXPECT_FALSE(ReadStored(folder).hasIndex);
    win::DeleteFolderTree(http_test::SiteFolder(setup.site));
  }
}

TEST(OfflineCacheChild, DISABLED_QueuesNothing) {
  Host host;
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(OpenStartPage(host));
  host.Pump([] { return false; }, 500);
  EXPECT_EQ(cache::GetResManage()->QueueLength(), 0u);
  EndChild();
}

TEST(OfflineCacheChild, DISABLED_LoadsUntilTheGateDecides) {
  Host host;
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(OpenStartPage(host));
  EXPECT_TRUE(PumpUntilLogged(host, "缓存触发"));
  // A listed page whose request fails with nothing cached ends as the engine reports a request
  // its handler answered without content: a load end with status 0, no load failure.
  const std::wstring failing = testing_support::EnvVar(L"CACHE_FAILING_PAGE");
  if (!failing.empty()) {
    // The gate cannot open in this cycle: what the page left in the queue is gone.
    EXPECT_EQ(cache::GetResManage()->QueueLength(), 0u);
    const int errors = cache::GetResManage()->FiLoadErrCnt();
    ASSERT_TRUE(host.Open(win::WideToAnsi(failing)));
    EXPECT_TRUE(host.Pump([&] {
      for (HostEvent& e : host.EventsOfType(3))
        if (e.params["URL"] == win::WideToAnsi(failing)) return e.params["httpStatusCode"] == "0";
      return false;
    }));
    EXPECT_FALSE(host.FindEvent(11, "OnLoadFailed"));
    // The failed main document counts as one load error.
    EXPECT_EQ(cache::GetResManage()->FiLoadErrCnt(), errors + 1);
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

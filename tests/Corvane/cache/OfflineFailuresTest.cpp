// Failures of a listed site's requests as the offline cache and its frame take them, each run in
// a client process of its own: a failing https start page switched to http without showing a
// failure first, a start page that fails to the offline page (whose load end judges nothing), a
// failure answered from the stored copy, a slow failure taking the network down until the
// network test finds it back, and the https check that saves the way back to https.
#include <gtest/gtest.h>

#include <algorithm>

#include "HttpFixture.h"
#include "OfflineSite.h"
#include "Win/Ansi.h"
#include "Win/FileText.h"
#include "cache/ResManage.h"
#include "shell/Quillon.h"

using namespace bridge_test;
using namespace offline_test;

namespace {

void AddOfflinePage(const EngineFolder& folder) {
  ::CreateDirectoryW((folder / L"offLine").c_str(), nullptr);
  testing_support::WriteFileBytes(folder / L"offLine\\OffLine.html", "<title>offline</title>");
}

// A site whose https start page fails (the server closes its TLS connections unanswered) with
// the switch to http on: the frame reloads the page over http and judges that load.
SiteSetup FailingHttpsSite(const wchar_t* startPage) {
  SiteSetup setup;
  setup.scheme = L"https";
  setup.startPage = startPage;
  setup.switchHttps = true;
  return setup;
}

bool SawTitle(Host& host, const std::string& title) {
  for (HostEvent& e : host.EventsOfType(1))
    if (e.params["Text"] == title) return true;
  return false;
}

}  // namespace

// The https start page fails (the server closes its TLS connections unanswered), at once or
// after more than the request time-out (which also takes the network down); the frame loads it
// over http once and, as that load made enough requests without an error, saves the switch for
// the next start. The failure that led to the switch shows nothing: no "OnLoadFailed", no
// offline page.
TEST(OfflineFailures, FailingHttpsStartPageSwitchesToHttpWithoutShowingTheFailure) {
  const struct {
    const char* name;
    const wchar_t* startPage;
    int requestTimeOutMs;
  } cases[] = {{"fast", L"index.html?nohttps=1", 0},
               {"slow", L"index.html?nohttps=1&delay=1500", 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFolder folder(RenderMode::Thread);
    AddOfflinePage(folder);
    SiteSetup setup = FailingHttpsSite(c.startPage);
    setup.requestTimeOutMs = c.requestTimeOutMs;
    WritePage(setup.site, kScripts + 2);
    setup.title = "done 66 200 OK net 1";
    ASSERT_TRUE(
        folder.Run("OfflineFailuresChild", "SwitchesAndSavesTheSwitch", 90000, setup.Child()));
    EXPECT_NE(
        testing_support::ReadFileBytes(folder / L"Config\\userConfig.ini").find("SwithToHttp=1"),
        std::string::npos);
    const std::string logs = folder.DayLogs();
    EXPECT_NE(logs.find(Ansi("通知协议判断")), std::string::npos);
    EXPECT_NE(logs.find(Ansi("切换到Http协议成功：")), std::string::npos);
    EXPECT_EQ(Occurrences(logs, "开始自动切入http协议"), 1u);
    EXPECT_EQ(logs.find(Ansi("offLine\\OffLine.html")), std::string::npos)
        << "the offline page was opened";
    if (c.requestTimeOutMs > 0) {
      EXPECT_NE(logs.find(Ansi("检测到网络异常：")), std::string::npos);
    }
    win::DeleteFolderTree(http_test::SiteFolder(setup.site));
  }
}

TEST(OfflineFailuresChild, DISABLED_SwitchesAndSavesTheSwitch) {
  Host host;
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(OpenStartPage(host));
  EXPECT_TRUE(PumpUntilLogged(host, "切换到Http协议成功："));
  EXPECT_EQ(shell::GetQuillon().GetAppRunState(L"SwithToHttp", L"0"), L"1");
  EXPECT_FALSE(host.FindEvent(11, "OnLoadFailed"));
  EXPECT_FALSE(SawTitle(host, "offline"));
  EndChild();
}

// The reload over http is judged a failure: with too few requests, or with a failed one. The
// gate can then open only at a later load end judged a success, so the save queue takes nothing
// meanwhile (it used to hold what the page kept asking for, up to its bound, for the session).
TEST(OfflineFailures, FailedHttpSwitchQueuesNothing) {
  const struct {
    const char* name;
    int scripts;
    std::string extra;
    std::string title;
  } cases[] = {{"few requests", 3, "", "done 6 200 OK net 1"},
               {"a failed request", kScripts + 2, "<script src=\"gone.js?drop=1\"></script>\n",
                "done 66 200 OK net 1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFolder folder(RenderMode::Thread);
    SiteSetup setup = FailingHttpsSite(L"index.html?nohttps=1");
    WritePage(setup.site, c.scripts, c.extra);
    setup.title = c.title;
    ASSERT_TRUE(folder.Run("OfflineFailuresChild", "JudgesTheSwitchFailed", 90000, setup.Child()));
    const std::string logs = folder.DayLogs();
    EXPECT_NE(logs.find(Ansi("切换到Http协议失败")), std::string::npos);
    EXPECT_NE(logs.find(Ansi("资源缓存本轮无法生效（")), std::string::npos);
    win::DeleteFolderTree(http_test::SiteFolder(setup.site));
  }
}

TEST(OfflineFailuresChild, DISABLED_JudgesTheSwitchFailed) {
  Host host;
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(OpenStartPage(host));
  EXPECT_TRUE(PumpUntilLogged(host, "切换到Http协议失败"));
  EXPECT_EQ(cache::GetResManage()->QueueLength(), 0u);
  EXPECT_EQ(cache::GetResManage()->QueuedBytes(), 0u);
  EndChild();
}

// A start page that fails with the switch off shows the offline page ("OnLoadFailed" first): the
// failed request ends without content, its load end is judged after the short threshold and,
// with nothing served, turns to the offline page. The offline page's own load end is no cached
// load end of the frame.
TEST(OfflineFailures, StartPageFailsToTheOfflinePageWhoseLoadEndJudgesNothing) {
  EngineFolder folder(RenderMode::Thread);
  AddOfflinePage(folder);
  SiteSetup setup;
  setup.startPage = L"index.html?drop=1";
  setup.title = "offline";
  WritePage(setup.site, kScripts);
  ASSERT_TRUE(folder.Run("OfflineFailuresChild", "ShowsTheOfflinePage", 90000, setup.Child()));
  const std::string logs = folder.DayLogs();
  EXPECT_EQ(Occurrences(logs, "缓存加载已完成："), 1u) << logs;
  EXPECT_NE(logs.find(Ansi("缓存加载已完成：") + win::WideToAnsi(setup.Url(setup.startPage))),
            std::string::npos)
      << logs;
  EXPECT_NE(logs.find(Ansi("目标页加载失败,转入离线页面")), std::string::npos);
  win::DeleteFolderTree(http_test::SiteFolder(setup.site));
}

TEST(OfflineFailuresChild, DISABLED_ShowsTheOfflinePage) {
  Host host;
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(OpenStartPage(host));
  const auto failed = host.FindEvent(11, "OnLoadFailed");
  ASSERT_TRUE(failed);
  EXPECT_EQ(win::AnsiToWide(failed->params.at("URL")), testing_support::EnvVar(L"CACHE_START"));
  // The offline page's load end has come once its document-complete event has.
  EXPECT_TRUE(host.Pump([&] {
    for (HostEvent& e : host.EventsOfType(3))
      if (e.params["URL"].find("OffLine.html") != std::string::npos) return true;
    return false;
  }));
  EndChild();
}

// Without pre-loading every request goes to the server; while the server is down, each one that
// fails at once is answered from its stored copy (the network stays reachable).
TEST(OfflineFailures, FailedRequestIsAnsweredFromTheStoredCopy) {
  EngineFolder folder(RenderMode::Thread);
  SiteSetup setup;
  WritePage(setup.site, kScripts);
  ASSERT_TRUE(folder.Run("OfflineCacheChild", "LoadsAndWaitsForTheIndex", 90000, setup.Child()));

  http_test::SetSiteDown(setup.site, true);
  setup.preBuffer = false;
  setup.versionCheck = false;
  setup.title = "done 45 0  net 1";  // the fresh ("time=") request has no stored copy
  EXPECT_TRUE(folder.Run("OfflineCacheChild", "LoadsFromTheCache", 90000, setup.Child()));
  http_test::SetSiteDown(setup.site, false);
  const std::string logs = folder.DayLogs();
  const std::string root = win::WideToAnsi(folder / L"DataBuffer\\site\\");
  EXPECT_NE(logs.find(Ansi("从缓存中获取[") + root), std::string::npos);
  EXPECT_EQ(logs.find(Ansi("检测到网络异常：")), std::string::npos);
  win::DeleteFolderTree(http_test::SiteFolder(setup.site));
}

// A request that fails after more than the request time-out takes the network down; the
// manager's network test finds it back.
TEST(OfflineFailures, SlowFailureTakesTheNetworkDownUntilTheNetworkTestFindsItBack) {
  EngineFolder folder(RenderMode::Thread);
  SiteSetup setup;
  setup.requestTimeOutMs = 300;
  setup.versionCheck = false;
  setup.title = "";  // the page's own title may come before or after the failure
  WritePage(setup.site, kScripts,
            "<script>var y = new XMLHttpRequest();\n"
            "y.open('GET', 'slow.txt?hang=2', true); y.send();</script>\n");
  ASSERT_TRUE(folder.Run("OfflineFailuresChild", "LosesAndFindsTheNetwork", 90000, setup.Child()));
  const std::string logs = folder.DayLogs();
  const std::size_t down =
      logs.find(Ansi("检测到网络异常：") + win::WideToAnsi(setup.Url(L"slow.txt")));
  ASSERT_NE(down, std::string::npos);
  EXPECT_NE(logs.find(Ansi("检测到网络已连通"), down), std::string::npos);
  win::DeleteFolderTree(http_test::SiteFolder(setup.site));
}

TEST(OfflineFailuresChild, DISABLED_LosesAndFindsTheNetwork) {
  Host host;
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(OpenStartPage(host));
  EXPECT_TRUE(PumpUntilLogged(host, "检测到网络异常："));
  EXPECT_TRUE(PumpUntilLogged(host, "检测到网络已连通"));
  EXPECT_TRUE(cache::GetResManage()->FbCanConect());
  EndChild();
}

// A start page that runs over http after an earlier switch checks at its cached load end whether
// the https address answers again; it does, so the next start goes back to https.
TEST(OfflineFailures, HttpsCheckAtTheCachedLoadEndSavesTheWayBack) {
  EngineFolder folder(RenderMode::Thread);
  SiteSetup setup;
  setup.sourceUrl = setup.Url(L"https", setup.startPage);
  WritePage(setup.site, kScripts);
  ASSERT_TRUE(folder.Run("OfflineFailuresChild", "SavesTheWayBack", 90000, setup.Child()));
  const auto asked = http_test::SiteRequests(setup.site);
  EXPECT_NE(std::find(asked.schemes.begin(), asked.schemes.end(), "https"), asked.schemes.end());
  win::DeleteFolderTree(http_test::SiteFolder(setup.site));
}

TEST(OfflineFailuresChild, DISABLED_SavesTheWayBack) {
  Host host;
  ASSERT_TRUE(host.started());
  shell::GetQuillon().SaveAppRunState(L"SwithToHttp", L"1");
  ASSERT_TRUE(OpenStartPage(host));
  EXPECT_TRUE(PumpUntilLogged(host, "https已能正常连接，下次启动切换回https"));
  EXPECT_EQ(shell::GetQuillon().GetAppRunState(L"SwithToHttp", L"1"), L"0");
  EndChild();
}

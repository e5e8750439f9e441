// Load failures of a frame: the offline page, the one retry, the switch of an https start page
// to http (once, however often it is asked for, in a new control that starts from an empty
// page), the page health check of the application's main window and the load time-out.
#include <gtest/gtest.h>

#include <algorithm>

#include "BridgeFixture.h"
#include "Win/DayLog.h"
#include "Win/Handle.h"
#include "forms/Application.h"
#include "forms/Timer.h"
#include "frame/MyBrowser.h"
#include "platform/engine/TestScheme.h"
#include "shell/FrameMessages.h"
#include "shell/Quillon.h"
#include "windows/MainForm.h"

using namespace bridge_test;

namespace {

int CountInDayLog(const std::string& text) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  wchar_t date[16];
  swprintf(date, 16, L"%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
  const std::string log = testing_support::ReadFileBytes(win::DayLogFile(L"", date));
  int n = 0;
  for (size_t p = 0; (p = log.find(text, p)) != std::string::npos; p += text.size()) ++n;
  return n;
}

}  // namespace

TEST(FrameLoad, OfflinePageRetryAndHttpSwitch) {
  EngineFolder folder(RenderMode::Thread);
  ::CreateDirectoryW((folder / L"offLine").c_str(), nullptr);
  testing_support::WriteFileBytes(folder / L"offLine\\OffLine.html", "<title>offline</title>");
  EXPECT_TRUE(folder.Run("FrameLoadChild", "OfflinePageRetryAndHttpSwitch"));
}

TEST(FrameLoadChild, DISABLED_OfflinePageRetryAndHttpSwitch) {
  Host host;
  ASSERT_TRUE(host.started());
  // A page that cannot load shows the offline page beside the library.
  windows::TMainForm* form = host.Open("nowhere://fail/");
  ASSERT_TRUE(form);
  ASSERT_TRUE(host.WaitTitle("offline"));
  auto failed = host.FindEvent(11, "OnLoadFailed");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->params["URL"], "nowhere://fail/");
  EXPECT_NE(failed->params["OfflineUrl"].find("offLine\\OffLine.html"), std::string::npos);
  // The retry happens once per frame.
  const HWND web = form->getCurrentCef(false)->Handle();
  ::PostMessageW(web, shell::kWmShowOfflinePage, 3, 3);
  ::PostMessageW(web, shell::kWmShowOfflinePage, 3, 3);
  host.Pump([] { return false; }, 300);
  EXPECT_EQ(CountInDayLog(Ansi("重试：nowhere://fail/")), 1);

  // An https start page that fails is loaded over http, once.
  shell::TQuillon& q = shell::GetQuillon();
  q.ControlParams.surl = L"https://127.0.0.1:9/start.html";
  q.ControlParams.Browser.switchhttps = true;
  CefRegisterSchemeHandlerFactory(
      "http", "127.0.0.1", new engine_test::TestSchemeFactory([](auto&, auto&, auto&) {
        return engine_test::Answer{200, "text/html", "<title>over http</title>"};
      }));
  windows::TMainForm* start = host.Open("https://127.0.0.1:9/start.html");
  ASSERT_TRUE(start);
  ASSERT_TRUE(host.WaitTitle("over http"));
  EXPECT_TRUE(q.FHttpsSwitched);
  EXPECT_EQ(q.ControlParams.surl, L"http://127.0.0.1:9/start.html");
  // Asked again (the resource handling and the load-error path may both ask): nothing happens.
  ::PostMessageW(start->getCurrentCef(false)->Handle(), shell::kWmSwitchToHttp, 1, 1);
  host.Pump([] { return false; }, 300);
  EXPECT_EQ(CountInDayLog(Ansi("判断切协议！")), 1);
  EXPECT_EQ(CountInDayLog(Ansi("开始自动切入http协议")), 1);
  // The new control started from an empty page before it loaded the start page over http.
  std::vector<std::string> navigated;
  for (HostEvent& e : host.EventsOfType(5))
    if (e.sender == start->Handle()) navigated.push_back(e.params["URL"]);
  const auto blank = std::find(navigated.begin(), navigated.end(), "about:blank");
  ASSERT_NE(blank, navigated.end());
  EXPECT_NE(std::find(navigated.begin(), blank, "https://127.0.0.1:9/start.html"), blank);
  ASSERT_NE(blank + 1, navigated.end());
  EXPECT_EQ(*(blank + 1), "http://127.0.0.1:9/start.html");

  // The health check of the application's main window: a page that reports itself loaded
  // ("core.loadResult" with 1, answered without an event) stops it; one that reports a failure
  // clears the cache and is reloaded at once, once for its frame.
  q.ControlParams.Browser.iAutoClearBuffer = 60000;  // the check never runs out by itself here
  host.Serve({{"ok.html",
               "<script>document.title = 'ok ' + "
               "external.SyncCallFun('core.loadResult', 1);</script>"},
              {"bad.html",
               "<script>document.title = 'bad ' + "
               "external.SyncCallFun('core.loadResult', 0);</script>"}});
  windows::TMainForm* ok = host.Open("page://site/ok.html");
  ASSERT_TRUE(ok);
  forms::Application().SetMainForm(ok);
  ASSERT_TRUE(host.WaitTitle("ok true"));
  EXPECT_TRUE(host.Pump([] { return CountInDayLog(Ansi("当前页面加载成功!")) == 1; }));
  EXPECT_FALSE(host.FindEvent(10, "core.loadResult"));
  windows::TMainForm* bad = host.Open("page://site/bad.html");
  ASSERT_TRUE(bad);
  forms::Application().SetMainForm(bad);
  auto badLoads = [&] {
    int n = 0;
    for (HostEvent& e : host.EventsOfType(1))
      if (e.params["Text"] == "bad true") ++n;
    return n;
  };
  EXPECT_TRUE(host.Pump([&] { return badLoads() == 2; }));
  host.Pump([] { return false; }, 500);
  EXPECT_EQ(badLoads(), 2);
  EXPECT_EQ(CountInDayLog(Ansi("当前页面加载失败，开启清理缓存!")), 1);
  EXPECT_EQ(CountInDayLog(Ansi("自动清缓存并重新加载页面END")), 1);
  forms::Application().SetMainForm(nullptr);

  // The load time-out: a page still loading when its frame's timer runs out raises event 13
  // with the status "999".
  win::UniqueHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const HANDLE released = release.get();
  CefRegisterSchemeHandlerFactory(
      "slow", "", new engine_test::TestSchemeFactory([released](auto&, auto&, auto&) {
        ::WaitForSingleObject(released, 30000);
        return engine_test::Answer{200, "text/html", "<title>slow</title>"};
      }));
  ASSERT_TRUE(host.Open("slow://site/page.html"));
  forms::TTimer* timeout = nullptr;
  ASSERT_TRUE(host.Pump([&] {
    for (auto& [id, timer] : forms::Application().TimerList())
      if (timer->Enabled() && timer->Interval() == 60000) timeout = timer;
    return timeout != nullptr;
  }));
  timeout->OnTimer();
  ::SetEvent(released);
  std::optional<HostEvent> timedOut;
  for (HostEvent& e : host.EventsOfType(13))
    if (e.params["URL"] == "slow://site/page.html") timedOut = e;
  ASSERT_TRUE(timedOut);
  EXPECT_EQ(timedOut->params["httpStatusCode"], "999");
  EXPECT_TRUE(host.WaitTitle("slow"));
  EndChild();
}

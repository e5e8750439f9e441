// Load failures of a frame: the offline page, the one retry, the switch of an https start page
// to http (once, however often it is asked for).
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "Win/DayLog.h"
#include "frame/MyBrowser.h"
#include "platform/engine/TestScheme.h"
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
  ::PostMessageW(web, frame::kWmShowOfflinePage, 3, 3);
  ::PostMessageW(web, frame::kWmShowOfflinePage, 3, 3);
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
  ::PostMessageW(start->getCurrentCef(false)->Handle(), frame::kWmSwitchToHttp, 1, 1);
  host.Pump([] { return false; }, 300);
  EXPECT_EQ(CountInDayLog(Ansi("判断切协议！")), 1);
  EXPECT_EQ(CountInDayLog(Ansi("开始自动切入http协议")), 1);
  EndChild();
}

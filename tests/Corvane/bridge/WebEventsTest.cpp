// The web events of a Chromium frame as the host's handler receives them: names, parameters,
// the window parameters of every context, and the answers the frame reads back.
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "Win/Ansi.h"
#include "frame/MyBrowser.h"
#include "shell/Quillon.h"
#include "windows/MainForm.h"

using namespace bridge_test;

TEST(WebEvents, ChromiumFrameEvents) {
  EngineFolder folder(RenderMode::Thread);
  testing_support::WriteFileBytes(folder / L"off.html", "<title>offline page</title>");
  EXPECT_TRUE(folder.Run("WebEventsChild", "ChromiumFrameEvents"));
}

TEST(WebEventsChild, DISABLED_ChromiumFrameEvents) {
  Host host;
  ASSERT_TRUE(host.started());
  GetQuillon().ControlParams.lstPopupMenus = {L"刷新=1001", L"分隔线", L"我的=2002"};
  host.Serve({{"one.html", "<title>one</title>"},
              {"pop.html", "<title>pop</title>"},
              {"closer.html", "<title>closer</title>"}});
  const std::string offline = win::WideToAnsi(testing_support::ExeDir() + L"off.html");
  host.respond = [&](const HostEvent& e, IAppContext* ctx) {
    if (e.type == 5 && e.params.at("URL") == "page://site/blocked.html")
      SetParam(ctx, "Cancel", "True");
    if (e.type == 11) SetParam(ctx, "OfflineUrl", offline);
  };
  TMainForm* form = host.Open("page://site/one.html");
  ASSERT_TRUE(form);
  ASSERT_TRUE(host.WaitTitle("one"));
  auto* frame = dynamic_cast<frame::TMyBrowser*>(form->getCurrentCef(false));
  ASSERT_TRUE(frame);
  ASSERT_TRUE(host.Pump([&] { return host.FindEvent(3, "OnDocumentComplete").has_value(); }));
  const std::string root = std::to_string(reinterpret_cast<std::uintptr_t>(form->Handle()));
  for (int type : {5, 1, 3}) {
    auto events = host.EventsOfType(type);
    ASSERT_FALSE(events.empty()) << type;
    HostEvent& e = events.front();
    EXPECT_EQ(e.params["IsUserIE"], "0") << type;
    EXPECT_EQ(e.params["OpenState"], "3") << type;
    EXPECT_EQ(e.params["SrcUrl"], "page://site/one.html") << type;
    EXPECT_EQ(e.params["RootHandle"], root) << type;
    EXPECT_EQ(e.webId, frame->Handle()) << type;
  }
  EXPECT_EQ(host.EventsOfType(5).front().params["Cancel"], "0");
  EXPECT_EQ(host.FindEvent(3, "OnDocumentComplete")->params["httpStatusCode"], "200");

  // A 404 page: the load error first, then the document.
  frame->ExcuteScript("location.href = 'page://site/missing.html';");
  ASSERT_TRUE(host.Pump([&] {
    for (HostEvent& e : host.EventsOfType(3))
      if (e.params["URL"] == "page://site/missing.html") return true;
    return false;
  }));
  std::vector<int> order;
  for (HostEvent& e : host.Events())
    if ((e.type == 13 || e.type == 3) && e.params["URL"] == "page://site/missing.html") {
      order.push_back(e.type);
      EXPECT_EQ(e.params["httpStatusCode"], "404");
    }
  EXPECT_EQ(order, (std::vector<int>{13, 3}));

  // The host cancels a navigation.
  frame->ExcuteScript("location.href = 'page://site/blocked.html';");
  ASSERT_TRUE(host.Pump([&] {
    for (HostEvent& e : host.EventsOfType(5))
      if (e.params["URL"] == "page://site/blocked.html") return true;
    return false;
  }));

  // A pop-up: event 2 with the default window options, then a window of its own whose events
  // reach this host marked as a sub-window's.
  frame->ExcuteScript("window.open('page://site/pop.html', 'popname');");
  ASSERT_TRUE(host.WaitTitle("pop"));
  auto popup = host.FindEvent(2, "OnNewWindow2");
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->params["URL"], "page://site/pop.html");
  EXPECT_EQ(popup->params["targetFrameName"], "popname");
  EXPECT_EQ(popup->params["OpenMode"], "3");
  EXPECT_EQ(popup->params["Width"], "1000");
  EXPECT_EQ(popup->params["Height"], "700");
  for (HostEvent& e : host.EventsOfType(1))
    if (e.params["Text"] == "pop") {
      EXPECT_NE(e.sender, form->Handle());
      EXPECT_EQ(e.params["isSubWindow"], "1");
    }

  // The configured context menu and a click on an item of it.
  CefRefPtr<CefBrowser> browser = frame->EngineBrowser();
  std::vector<CefString> labels;
  StandinControl()->RaiseContextMenu(browser->GetIdentifier(), 2002, labels);
  ASSERT_TRUE(host.Pump([&] { return host.FindEvent(12, "OnPopupMenuClick").has_value(); }));
  EXPECT_EQ(host.FindEvent(12, "OnPopupMenuClick")->callerNo, 2002);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[2].ToWString(), L"我的");

  // A page that cannot load: event 11, and the offline page the host names.
  frame->SetUrl("nowhere://x/");
  ASSERT_TRUE(host.WaitTitle("offline page"));
  auto failed = host.FindEvent(11, "OnLoadFailed");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->params["URL"], "nowhere://x/");
  EXPECT_EQ(failed->params["HideWebBoarder"], "1");

  // A window bound to a caller: the page's Close raises the window-close event.
  TMainForm* bound = host.Open("page://site/closer.html", nullptr, false, form->Handle());
  ASSERT_TRUE(bound);
  ASSERT_TRUE(host.WaitTitle("closer"));
  bound->getCurrentCef(false)->ExecuteScript("Form.Close();");
  ASSERT_TRUE(host.Pump([&] { return host.FindEvent(8, "OnEventWindowClose").has_value(); }));
  EXPECT_EQ(host.FindEvent(8, "OnEventWindowClose")->params["URL"], "page://site/closer.html");
  EndChild();
}

// The web events of a Chromium frame as the host's handler receives them: names, parameters,
// the window parameters of every context, and the answers the frame reads back.
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "FakeFrame.h"
#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "bridge/WebEvents.h"
#include "frame/MyBrowser.h"
#include "shell/Quillon.h"
#include "shell/ShareMem.h"
#include "windows/CreateWebCorForm.h"
#include "windows/MainForm.h"

#include <cstring>
#include <thread>

using namespace bridge_test;

TEST(WebEvents, ChromiumFrameEvents) {
  EngineFolder folder(RenderMode::Thread);
  testing_support::WriteFileBytes(folder / L"off.html", "<title>offline page</title>");
  EXPECT_TRUE(folder.Run("WebEventsChild", "ChromiumFrameEvents"));
}

TEST(WebEventsChild, DISABLED_ChromiumFrameEvents) {
  Host host;
  ASSERT_TRUE(host.started());
  shell::GetQuillon().ControlParams.lstPopupMenus = {L"刷新=1001", L"分隔线", L"我的=2002"};
  host.Serve({{"one.html", "<title>one</title>"},
              {"pop.html", "<title>pop</title>"},
              {"closer.html", "<title>closer</title>"}});
  const std::string offline = win::WideToAnsi(testing_support::ExeDir() + L"off.html");
  host.respond = [&](const HostEvent& e, IAppContext* ctx) {
    if (e.type == 5 && e.params.at("URL") == "page://site/blocked.html")
      SetParam(ctx, "Cancel", "True");
    if (e.type == 11) SetParam(ctx, "OfflineUrl", offline);
  };
  windows::TMainForm* form = host.Open("page://site/one.html");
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
  windows::TMainForm* bound = host.Open("page://site/closer.html", nullptr, false, form->Handle());
  ASSERT_TRUE(bound);
  ASSERT_TRUE(host.WaitTitle("closer"));
  bound->getCurrentCef(false)->ExecuteScript("Form.Close();");
  ASSERT_TRUE(host.Pump([&] { return host.FindEvent(8, "OnEventWindowClose").has_value(); }));
  EXPECT_EQ(host.FindEvent(8, "OnEventWindowClose")->params["URL"], "page://site/closer.html");
  EndChild();
}

namespace {

// The parent process's window of a window-process child: answers the events that come in the
// cross-process block with message 2034, from a list of answers ("<fail>": the message fails).
struct ParentWindow {
  explicit ParentWindow(std::string blockKey = "kqWebBrowserShareMemKey")
      : key(std::move(blockKey)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BridgeTestParent";
    ::RegisterClassW(&wc);
    hwnd = ::CreateWindowW(L"BridgeTestParent", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~ParentWindow() { ::DestroyWindow(hwnd); }
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<ParentWindow*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    if (msg != 2034 || !self) return ::DefWindowProcW(h, msg, wp, lp);
    shell::TShareMem block(self->key, false);
    if (!block.OpenMap()) return 0;
    const unsigned char* data = block.pData();
    std::int32_t type = 0;
    std::memcpy(&type, data, 4);
    self->events.push_back(std::to_string(type) + " " + reinterpret_cast<const char*>(data + 4) +
                           " " + reinterpret_cast<const char*>(data + 205));
    const std::string answer = self->answers.empty() ? "" : self->answers.front();
    if (!self->answers.empty()) self->answers.erase(self->answers.begin());
    if (answer == "<fail>") return 0;
    std::memcpy(block.pData() + 205, answer.c_str(), answer.size() + 1);
    return 1;
  }
  std::string key;
  HWND hwnd = nullptr;
  std::vector<std::string> events;
  std::vector<std::string> answers;
};

}  // namespace

TEST(WebEvents, AChildWithoutHandlerSendsItsEventsToItsParent) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("WebEventsChild", "CrossProcessEvents"));
}

TEST(WebEventsChild, DISABLED_CrossProcessEvents) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"child.html", "<title>child page</title>"}});
  ParentWindow parent;
  parent.answers = {"OpenState=1;", "<fail>", "NONEWebBrowserEvent"};
  windows::TMainForm* form =
      windows::CreateWebCorForm(parent.hwnd, nullptr, false, "page://site/child.html", {}, nullptr);
  ASSERT_TRUE(form);
  form->Show();
  ASSERT_TRUE(host.Pump([&] { return parent.events.size() >= 3; }));
  // The first event: its type, its name and the event's incoming reply text (an event of the
  // frame has none), not the context's parameters; the answer sets the window's open state.
  EXPECT_EQ(parent.events[0], "5 OnBeforeNavigate2 ");
  EXPECT_EQ(form->OpenFormSet().iOpenStat, 1);
  // The second one failed; the block's lock is free again for everyone.
  bool lockedByOther = false;
  std::thread other([&] {
    shell::TShareMem block("kqWebBrowserShareMemKey", false);
    lockedByOther = block.LockMap(0);
    if (lockedByOther) block.unLockMap();
  });
  other.join();
  EXPECT_TRUE(lockedByOther);
  // "NONEWebBrowserEvent" ends the child's events for good.
  const size_t seen = parent.events.size();
  form->getCurrentCef(false)->ExecuteScript("document.title = 'again';");
  host.Pump([] { return false; }, 500);
  EXPECT_EQ(parent.events.size(), seen);
  EndChild();
}

namespace {

// Whether another thread can take the block's lock at once (it cannot while this one holds it).
bool LockFreeForOthers(const std::string& key) {
  bool locked = false;
  std::thread other([&] {
    shell::TShareMem block(key, false);
    locked = block.LockMap(0);
    if (locked) block.unLockMap();
  });
  other.join();
  return locked;
}

}  // namespace

// A child whose cross-process block cannot be opened (its name is taken by an object of another
// kind) fails the event and leaves the block's lock free, so that the next event, once the block
// can be opened, reaches the parent.
TEST(WebEvents, ABlockThatCannotBeOpenedLeavesTheLockFree) {
  const std::string key = "BridgeTestBlock" + std::to_string(::GetCurrentProcessId());
  ParentWindow parent(key);
  parent.answers = {"OpenState=1;"};
  bridge_test::FakeFrame frame(key);
  frame.parent = parent.hwnd;
  bridge::TEventSender sender;
  auto context = shell::TAppcontext::Create();
  const std::string url = frame.SrcUrl();

  win::UniqueHandle squatter(::CreateEventA(nullptr, TRUE, FALSE, key.c_str()));
  ASSERT_TRUE(squatter);
  std::string reply = "a=1;";
  EXPECT_FALSE(sender.SendEvent(frame, 5, "OnBeforeNavigate2", reply, *context.get(), 0, url));
  EXPECT_TRUE(parent.events.empty());
  EXPECT_TRUE(LockFreeForOthers(key)) << "the lock stayed held after the block failed to open";

  squatter.reset();
  reply = "a=2;";
  EXPECT_TRUE(sender.SendEvent(frame, 5, "OnBeforeNavigate2", reply, *context.get(), 0, url));
  EXPECT_EQ(parent.events, (std::vector<std::string>{"5 OnBeforeNavigate2 a=2;"}));
  EXPECT_EQ(reply, "OpenState=1;");
  EXPECT_TRUE(LockFreeForOthers(key));
}

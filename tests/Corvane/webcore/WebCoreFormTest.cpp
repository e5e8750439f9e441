// Web-core forms as an outside host makes them through the export GetWebCoreFormEx and drives
// them with window messages, with a recording host handler: both cores, the message table,
// navigation and the offline page it names, the load time-out, the window's style and frame,
// pop-ups that close with their form, and replies written into the block each call names.
#include <gtest/gtest.h>

#include "WebCoreFixture.h"
#include "Win/Ansi.h"
#include "bridge/ReplyBlock.h"
#include "corvane/CorvaneApi.h"
#include "forms/Application.h"
#include "ie/ControlSite.h"
#include "ie/IeStandinModule.h"
#include "shell/CorvaneContext.h"
#include "support/TestSupport.h"
#include "webcore/FrmCefWebCore.h"
#include "webcore/FrmIEWebCore.h"

using namespace bridge_test;
using namespace webcore_test;

namespace {

int LoadsOf(const std::string& url) {
  std::vector<CefString> urls;
  StandinControl()->GetLoadedUrls(urls);
  int n = 0;
  for (const CefString& u : urls) n += u.ToString() == url;
  return n;
}

std::optional<HostEvent> EventOf(Host& host, int type, HWND sender) {
  for (const HostEvent& e : host.EventsOfType(type))
    if (e.sender == sender) return e;
  return std::nullopt;
}

LRESULT HitAt(HWND window, int x, int y) {
  return ::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
}

}  // namespace

TEST(WebCoreForms, BothCoresAnswerTheirMessagesThroughTheExport) {
  EngineFolder folder(RenderMode::Thread);
  folder.AddIeStandin();  // the IE form's page loads through the stand-in
  testing_support::WriteFileBytes(folder / L"ie.html", "<title>ie page</title>");
  EXPECT_TRUE(folder.Run("WebCoreFormsChild", "Messages"));
}

TEST(WebCoreFormsChild, DISABLED_Messages) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"a.html", "<title>a</title>"}, {"b.html", "<title>b</title>"}});
  const HWND cef =
      GetWebCoreFormEx(nullptr, &host, 0, "page://site/x.html", host.Handler(), nullptr);
  const HWND ie = GetWebCoreFormEx(nullptr, &host, 1, nullptr, host.Handler(), nullptr);
  auto* cefForm = dynamic_cast<webcore::TfrmCefWebCore*>(FormOf(cef));
  auto* ieForm = dynamic_cast<webcore::TfrmIEWebCore*>(FormOf(ie));
  ASSERT_TRUE(cefForm && ieForm);
  EXPECT_EQ(::SendMessageW(cef, 2038, 0, 0), LRESULT(cef));
  // A bare form: hidden, nothing loaded, the host's user context kept.
  EXPECT_FALSE(::IsWindowVisible(cef));
  EXPECT_EQ(cefForm->LastUrl(), "");
  EXPECT_EQ(cefForm->UserContext(), &host);

  // 3030 navigates only with LParam 10.
  const std::string a = "page://site/a.html";
  ::SendMessageA(cef, 3030, WPARAM(a.c_str()), 0);
  EXPECT_EQ(cefForm->Url(), "");
  ::SendMessageA(cef, 3030, WPARAM(a.c_str()), 10);
  ASSERT_TRUE(host.WaitTitle("a"));
  ASSERT_TRUE(host.Pump([&] { return EventOf(host, 3, cef).has_value(); }));
  EXPECT_EQ(EventOf(host, 3, cef)->params["httpStatusCode"], "200");
  EXPECT_EQ(EventOf(host, 1, cef)->params["IsUserIE"], "0");
  EXPECT_EQ(EventOf(host, 1, cef)->params["RootHandle"],
            std::to_string(reinterpret_cast<std::uintptr_t>(cef)));

  // Setting the same URL again loads nothing; 2026 loads it again.
  const int loads = LoadsOf(a);
  cefForm->SetUrl(a);
  ::PostMessageW(cef, 2026, 0, 0);
  ASSERT_TRUE(host.Pump([&] { return LoadsOf(a) > loads; }));
  host.Pump([] { return false; }, 300);
  EXPECT_EQ(LoadsOf(a), loads + 1);

  // 2025 runs script in the page; 2029 calls a page function: 100 while there is a page.
  EXPECT_EQ(::SendMessageA(cef, 2025, WPARAM("document.title = 'scripted';"), 0), 100);
  EXPECT_TRUE(host.WaitTitle("scripted"));
  EXPECT_EQ(::SendMessageA(cef, 2029, 77, LPARAM("{}")), 100);

  // "#KQ_OffLinePage=" names the offline page; the URL before it is loaded.
  cefForm->SetUrl("page://site/b.html#KQ_OffLinePage=D:\\off.html");
  EXPECT_EQ(cefForm->Url(), "page://site/b.html");
  EXPECT_EQ(cefForm->OfflineUrl(), L"D:\\off.html");
  EXPECT_TRUE(host.WaitTitle("b"));

  // A missing page: the load error (404) before the document.
  cefForm->SetUrl("page://site/missing.html");
  ASSERT_TRUE(host.Pump([&] { return host.FindEvent(13, "OnLoadError").has_value(); }));
  EXPECT_EQ(host.FindEvent(13, "OnLoadError")->params["httpStatusCode"], "404");

  // 2039 with 2 hides the form off screen; another value shows it.
  ::SendMessageW(cef, 2039, 2, 0);
  RECT r;
  ::GetWindowRect(cef, &r);
  EXPECT_FALSE(::IsWindowVisible(cef));
  EXPECT_EQ(r.left, -((r.right - r.left) + 100));
  ::SendMessageW(cef, 2039, 1, 0);
  EXPECT_TRUE(::IsWindowVisible(cef));

  // The load time-out (short here) raises event 13 with the status "999".
  webcore::SetLoadTimeOutMs(300);
  SlowScheme slow;
  cefForm->SetUrl("slow://site/page.html");
  ASSERT_TRUE(host.Pump([&] {
    for (HostEvent& e : host.EventsOfType(13))
      if (e.params["httpStatusCode"] == "999") return true;
    return false;
  }));
  for (HostEvent& e : host.EventsOfType(13)) {
    if (e.params["httpStatusCode"] == "999") {
      EXPECT_EQ(e.params["URL"], "slow://site/page.html");
    }
  }
  slow.Release();
  EXPECT_TRUE(host.WaitTitle("slow page"));

  // The IE form: 2025 answers 100 and runs nothing; 2029 answers -100.
  ieForm->SetUrl(win::WideToAnsi(testing_support::ExeDir() + L"ie.html"));
  ASSERT_TRUE(host.WaitTitle("ie page"));
  EXPECT_EQ(::SendMessageA(ie, 2025, WPARAM("document.title = 'x';"), 0), 100);
  EXPECT_EQ(::SendMessageA(ie, 2029, 5, LPARAM("{}")), -100);
  ie::IIeStandinControl* control = ie::IeStandinControlOf(ieForm->IeBrowser());
  ASSERT_TRUE(control);
  EXPECT_TRUE(control->ExecutedScripts().empty());
  ASSERT_TRUE(host.Pump([&] { return EventOf(host, 3, ie).has_value(); }));
  EXPECT_EQ(EventOf(host, 3, ie)->params["IsUserIE"], "1");
  EndChild();
}

TEST(WebCoreForms, TheIeFormHostsTheControlInItsPanelAndFreesItWithTheForm) {
  EngineFolder folder(RenderMode::Thread);  // no IE stand-in: Wine's WebBrowser control
  testing_support::WriteFileBytes(folder / L"ie.html", "<title>ie page</title>");
  EXPECT_TRUE(folder.Run("WebCoreFormsChild", "IeControl"));
}

TEST(WebCoreFormsChild, DISABLED_IeControl) {
  Host host;
  ASSERT_TRUE(host.started());
  auto* form = dynamic_cast<webcore::TfrmIEWebCore*>(
      FormOf(GetWebCoreFormEx(nullptr, &host, 1, nullptr, host.Handler(), nullptr)));
  ASSERT_TRUE(form);
  form->SetFormStyle(nullptr, &host, true, host.Handler(), nullptr);
  form->Show();
  const std::string page = win::WideToAnsi(testing_support::ExeDir() + L"ie.html");
  form->SetUrl(page);
  ie::IIeBrowser* control = form->IeBrowser();
  ASSERT_TRUE(control);
  const HWND window = control->Window();
  EXPECT_EQ(testing_support::ClassNameOf(window), L"Shell Embedding");
  EXPECT_TRUE(::IsChild(form->Handle(), window));
  EXPECT_TRUE(control->Silent());
  // Resized with the form.
  const auto width = [](HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return r.right - r.left;
  };
  const int before = width(window);
  const RECT bounds = form->BoundsRect();
  form->SetBounds(bounds.left, bounds.top, form->Width() + 100, form->Height() + 50);
  EXPECT_TRUE(host.Pump([&] { return width(window) == before + 100; })) << width(window);
  // The form closes while its control navigates: the control goes with it.
  form->SetUrl(page + "?again");
  ::PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(host.Pump([&] { return !forms::Application().Exists(form); }));
  EXPECT_FALSE(::IsWindow(window));
  host.Pump([] { return false; }, 500);
  EXPECT_EQ(ie::ContainerObjectCount::Live(), 0);
  EndChild();
}

TEST(WebCoreForms, StyleFramePopupsAndReplies) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("WebCoreFormsChild", "StyleFramePopupsAndReplies"));
  // Each reply block the form opened, and let go of, is in the log; a reply the page no longer
  // waits for is no failure, a block that cannot be opened is, with the block's error text.
  const std::string logs = folder.DayLogs();
  auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = logs.find(text); at != std::string::npos; at = logs.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("DataMem Create "), 5u);
  EXPECT_EQ(count("DataMem Free "), 5u);
  EXPECT_EQ(count(Ansi("无法打开共享内存")), 1u);
  EXPECT_NE(logs.find(Ansi("错误，无法打开共享内存 evName=EVT_SyncCallFun_71009#1 "
                           "sFunName = app.g data=lost 创建共享内存错误1[6]")),
            std::string::npos);
}

TEST(WebCoreFormsChild, DISABLED_StyleFramePopupsAndReplies) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"p1.html", "<title>p1</title>"}, {"p2.html", "<title>p2</title>"}});
  auto make = [&] {
    return FormOf(GetWebCoreFormEx(nullptr, &host, 0, nullptr, host.Handler(), nullptr));
  };
  webcore::TFrmBaseWebCore* parent = make();
  webcore::TFrmBaseWebCore* form = make();
  ASSERT_TRUE(parent && form);

  // Without options: 1024 x 768, no title bar, no caption buttons, owned by the parent.
  form->SetFormStyle(parent, &host, false, host.Handler(), nullptr);
  EXPECT_EQ(form->Width(), 1024);
  EXPECT_EQ(form->Height(), 768);
  EXPECT_FALSE(form->HeadBarVisible());
  for (forms::TFlatButton* b :
       {&form->CloseButton(), &form->MaxButton(), &form->ResizeButton(), &form->MinButton()})
    EXPECT_FALSE(b->Visible());
  EXPECT_EQ(::GetWindow(form->Handle(), GW_OWNER), parent->Handle());
  EXPECT_TRUE(form->Shadow());

  // The frame: 5-pixel edges, corners first; inside the usual answer.
  form->Show();
  const RECT r = form->BoundsRect();
  const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  struct Hit {
    int x, y;
    LRESULT code;
  };
  for (const Hit h :
       {Hit{r.left + 1, r.top + 1, HTTOPLEFT}, Hit{r.right - 2, r.top + 1, HTTOPRIGHT},
        Hit{r.left + 1, r.bottom - 2, HTBOTTOMLEFT}, Hit{r.right - 2, r.bottom - 2, HTBOTTOMRIGHT},
        Hit{r.right - 5, my, HTRIGHT}, Hit{mx, r.bottom - 5, HTBOTTOM}, Hit{r.left + 4, my, HTLEFT},
        Hit{mx, r.top, HTTOP}, Hit{r.left + 5, my, HTCLIENT}, Hit{mx, my, HTCLIENT}})
    EXPECT_EQ(HitAt(form->Handle(), h.x, h.y), h.code) << h.x - r.left << "," << h.y - r.top;

  // Options: size, title bar, buttons (set 3: minimise and close); fixed: no resize edges; not
  // kept on top of the parent.
  auto options = shell::TControlParamsInf::Create();
  options->SetParamValue("Fixed", "1");
  options->SetIntParamValue("Width", 500);
  options->SetIntParamValue("Height", 400);
  options->SetParamValue("HideHeadBar", "0");
  options->SetIntParamValue("HideActionButton", 3);
  options->SetParamValue("StayOnTop", "0");
  webcore::TFrmBaseWebCore* fixed = make();
  fixed->SetFormStyle(parent, &host, false, host.Handler(), options.get());
  fixed->Show();
  EXPECT_EQ(fixed->Width(), 500);
  EXPECT_EQ(fixed->Height(), 400);
  EXPECT_TRUE(fixed->HeadBarVisible());
  EXPECT_TRUE(fixed->CloseButton().Visible());
  EXPECT_TRUE(fixed->MinButton().Visible());
  EXPECT_FALSE(fixed->MaxButton().Visible());
  EXPECT_NE(::GetWindow(fixed->Handle(), GW_OWNER), parent->Handle());
  const RECT f = fixed->BoundsRect();
  EXPECT_EQ(HitAt(fixed->Handle(), f.left + 1, f.top + 1), HTCLIENT);

  // Two pop-ups asked for at once both open, and both close when their form goes.
  form->AsyOpenPopForm(false, "page://site/p1.html", nullptr);
  form->AsyOpenPopForm(false, "page://site/p2.html", nullptr);
  ASSERT_TRUE(host.WaitTitle("p1"));
  ASSERT_TRUE(host.WaitTitle("p2"));
  std::vector<webcore::TFrmBaseWebCore*> popups;
  for (HostEvent& e : host.EventsOfType(1)) popups.push_back(FormOf(e.sender));
  ASSERT_EQ(popups.size(), 2u);
  for (webcore::TFrmBaseWebCore* p : popups) {
    EXPECT_TRUE(p->bIsPopForm());
    EXPECT_NE(p, form);
  }
  ::PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(host.Pump([&] {
    for (webcore::TFrmBaseWebCore* p : popups)
      if (forms::Application().Exists(p)) return false;
    return !forms::Application().Exists(form);
  }));

  // Each synchronous reply goes into the block its call names, also when the page's render
  // process (and so the block) changed since the form's last reply.
  for (const char* block : {"EVT_SyncCallFun_71001", "EVT_SyncCallFun_71002"}) {
    bridge::TSyncReplyBlock render(block);
    ASSERT_EQ(render.BeginCall(1000), bridge::TSyncReplyBlock::Begin::Locked);
    parent->TrySetCallEvent(1, "app.f", render.PrepareCall(), std::string("answer ") + block);
    EXPECT_EQ(render.AwaitReply(0), std::string("answer ") + block);
    render.EndCall();
  }
  // A reply longer than the block holds is cut on a character boundary.
  bridge::TSyncReplyBlock render("EVT_SyncCallFun_71003");
  ASSERT_EQ(render.BeginCall(1000), bridge::TSyncReplyBlock::Begin::Locked);
  std::string text(bridge::kReplyCapacity - 1, 'a');
  text += "\xC4\xE3";
  parent->TrySetCallEvent(1, "app.f", render.PrepareCall(), text);
  const auto cut = render.AwaitReply(0);
  render.EndCall();
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->size(), bridge::kReplyCapacity - 1);

  // A reply to a call the page no longer waits for, and one to a block that cannot be opened
  // (another kind of object holds its name).
  bridge::TSyncReplyBlock late("EVT_SyncCallFun_71004");
  ASSERT_EQ(late.BeginCall(1000), bridge::TSyncReplyBlock::Begin::Locked);
  const auto awaited = bridge::ParseReplyEventName(late.PrepareCall());
  late.EndCall();
  ASSERT_TRUE(awaited);
  parent->TrySetCallEvent(1, "app.f", bridge::ReplyEventName(awaited->blockName, awaited->seq + 1),
                          "stale");
  win::UniqueHandle clash(::CreateEventA(nullptr, TRUE, FALSE, "EVT_SyncCallFun_71009"));
  ASSERT_TRUE(clash);
  parent->TrySetCallEvent(1, "app.g", "EVT_SyncCallFun_71009#1", "lost");
  ::PostMessageW(parent->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(host.Pump([&] { return !forms::Application().Exists(parent); }));
  EndChild();
}

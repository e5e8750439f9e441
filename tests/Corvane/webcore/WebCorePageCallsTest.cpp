// Pages of web-core forms in the stand-in engine: calls to the host (synchronous and answered
// later), page functions registered and called by other pages and by the host from a worker
// thread, window queries, the page functions that do nothing here, windows opened by pages, the
// pop-up rules, the context menu, JavaScript dialogs and downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "WebCoreFixture.h"
#include "Win/Ansi.h"
#include "bridge/ReplyBlock.h"
#include "corvane/CorvaneApi.h"
#include "forms/Application.h"
#include "forms/Seams.h"
#include "frame/MyBrowser.h"
#include "shell/CorvaneContext.h"
#include "shell/Quillon.h"
#include "webcore/CefCoreEvent.h"
#include "webcore/FrmCefWebCore.h"
#include "windows/MainForm.h"

using namespace bridge_test;
using namespace webcore_test;

namespace {

class WebCorePages : public ::testing::TestWithParam<RenderMode> {};

webcore::TfrmCefWebCore* Open(Host& host, const std::string& url) {
  auto* form = dynamic_cast<webcore::TfrmCefWebCore*>(
      FormOf(GetWebCoreFormEx(nullptr, &host, 0, nullptr, host.Handler(), nullptr)));
  if (!form) return nullptr;
  form->SetFormStyle(nullptr, &host, false, host.Handler(), nullptr);
  form->Show();
  form->SetUrl(url);
  return form;
}

// The message boxes shown meanwhile: answered OK, their texts kept.
struct RecordedBoxes {
  std::vector<std::wstring> texts;
  forms::ScopedMessageBoxHandler handler{
      [this](HWND, const std::wstring& text, const std::wstring&, UINT) {
        texts.push_back(text);
        return IDOK;
      }};
};

// The form whose page reported the title.
webcore::TFrmBaseWebCore* FormWithTitle(Host& host, const std::string& title) {
  for (HostEvent& e : host.EventsOfType(1))
    if (e.params["Text"] == title) return FormOf(e.sender);
  return nullptr;
}

}  // namespace

TEST_P(WebCorePages, CallTheHostAndEachOther) {
  EngineFolder folder(GetParam());
  EXPECT_TRUE(folder.Run("WebCorePagesChild", "CallTheHostAndEachOther"));
  const std::string logs = folder.DayLogs();
  EXPECT_NE(logs.find(Ansi("CallRegisterFun 失败，未找目标函数名：nobody")), std::string::npos);
  // The host call's lines in order: the sink's line on receipt, the context's line, the call's
  // line right after it, the reply's line.
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = logs.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(logs.substr(at, end - at));
  const auto call = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("] sFunName = app.echo") != std::string::npos;
  });
  ASSERT_TRUE(call != lines.end() && call != lines.begin());
  const std::string sink = call->substr(call->find('['), call->find(']') - call->find('[') + 1);
  EXPECT_NE((call - 1)->find(": DealBrowserProcessMessage ["), std::string::npos) << *(call - 1);
  EXPECT_TRUE(std::any_of(lines.begin(), call - 1, [&](const std::string& l) {
    return l.ends_with(": cefBrowserProcessMessageReceived " + sink + " ");
  })) << "the receipt line comes first";
  EXPECT_TRUE(std::any_of(call, lines.end(), [](const std::string& l) {
    return l.find(Ansi("结果返回 evName=")) != std::string::npos &&
           l.find("sFunName = app.echo") != std::string::npos;
  }));
}

INSTANTIATE_TEST_SUITE_P(Modes, WebCorePages,
                         ::testing::Values(RenderMode::Thread, RenderMode::SubProcess),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

TEST(WebCorePagesChild, DISABLED_CallTheHostAndEachOther) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve(
      {{"calls.html", R"(<title>calls</title><script>
var r = external.SyncCallFun("app.echo", 1, 2.5, true, "文本");
document.title = "sync:" + r + " " + external.SyncCallFun("core.loadResult", 1);
external.CallFun("app.later", "x", function (a, b) { document.title = "async:" + a + ":" + b; });
</script>)"},
       {"reg.html", R"(<script>
var r1 = Quillon.RegisterFun("notify", function (a, b, c, d) { document.title = "first"; });
var r2 = Quillon.RegisterFun("notify", function (a, b, c, d) {
  document.title = "second " + a + " " + b + " " + c + " " + d + " " + typeof a + typeof b + typeof c;
});
document.title = "reg " + r1 + " " + r2;
</script>)"},
       {"caller.html", R"(<script>
Quillon.CallRegFun("notify", 7, true, 2.5, "字");
document.title = "called";
</script>)"},
       {"query.html",
        R"(<script>document.title = "state " + Quillon.QueryInfo("WindowState");</script>)"}});
  std::thread worker;
  host.respond = [&](const HostEvent& e, IAppContext* ctx) {
    if (e.type == 10 && e.name == "app.echo") SetRet(ctx, "echo:" + e.args[3].second);
    if (e.type == 9 && e.name == "app.later") {
      const HWND web = e.webId;
      const int callerNo = e.callerNo;
      worker = std::thread([web, callerNo] {
        const std::string result = R"({"paramTypes":[4,0],"paramValues":["done",5]})";
        ::SendMessageA(web, 2029, WPARAM(callerNo), reinterpret_cast<LPARAM>(result.c_str()));
      });
    }
  };
  webcore::TfrmCefWebCore* calls = Open(host, "page://site/calls.html");
  ASSERT_TRUE(calls);
  EXPECT_TRUE(host.WaitTitle(Ansi("sync:echo:文本 true")));
  EXPECT_TRUE(host.WaitTitle("async:done:5"));
  if (worker.joinable()) worker.join();
  auto sync = host.FindEvent(10, "app.echo");
  ASSERT_TRUE(sync);
  EXPECT_EQ(sync->webId, calls->Handle());
  EXPECT_EQ(sync->params["FunName"], "app.echo");
  EXPECT_EQ(sync->params["RootHandle"],
            std::to_string(reinterpret_cast<std::uintptr_t>(calls->Handle())));
  ASSERT_EQ(sync->args.size(), 4u);
  const std::vector<int> types = {0, 3, 1, 4};
  for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(sync->args[i].first, types[i]) << i;
  EXPECT_EQ(sync->args[3].second, Ansi("文本"));
  EXPECT_FALSE(host.FindEvent(10, "core.loadResult"));
  auto async = host.FindEvent(9, "app.later");
  ASSERT_TRUE(async);
  EXPECT_GT(async->callerNo, 0);

  // Registered twice: "true", then "false" and the second function replaces the first; another
  // form's page reaches it with typed arguments.
  webcore::TfrmCefWebCore* reg = Open(host, "page://site/reg.html");
  ASSERT_TRUE(host.WaitTitle("reg true false"));
  Open(host, "page://site/caller.html");
  EXPECT_TRUE(host.WaitTitle(Ansi("second 7 true 2.5 字 numberbooleannumber")));

  // The host calls it from a worker thread; an unknown name answers false.
  int sent = -1, unknown = -1;
  std::thread host2([&] {
    auto args = shell::TJsCallerInf::Create();
    args->AddParamsInt(0, 5);
    args->AddParamsBool(1, 0);
    args->AddParamsFloat(3, 0.5);
    args->AddParamsText(4, "w");
    sent = CallRegisterFunSim("notify", args.get());
    unknown = CallRegisterFunSim("nobody", args.get());
  });
  EXPECT_TRUE(host.WaitTitle("second 5 false 0.5 w numberbooleannumber"));
  host2.join();
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(unknown, 0);

  // A navigation forgets the page's functions.
  reg->SetUrl("page://site/query.html");
  ASSERT_TRUE(host.WaitTitle("state wsNormal"));
  EXPECT_EQ(CallRegisterFunSim("notify", nullptr), 0);
  // QueryInfo of a maximised form.
  reg->SetWindowState(forms::TWindowState::wsMaximized);
  reg->SetUrl("page://site/query.html?again");
  EXPECT_TRUE(host.WaitTitle("state wsMaximized"));
  EndChild();
}

TEST(WebCorePages, GetSetAndSnapshotAreNotAnswered) {
  EngineFolder folder(RenderMode::Thread);
  folder.AddFake(L"recorder.exe");
  EXPECT_TRUE(folder.Run("WebCorePagesChild", "NotAnswered"));
}

TEST(WebCorePagesChild, DISABLED_NotAnswered) {
  Host host;
  ASSERT_TRUE(host.started());
  bridge::SetSyncCallLimits({/*lockMs=*/1000, /*replyMs=*/500});
  host.Serve({{"get.html", R"(<script>
var g = Quillon.Get("k", "d");
Form.Set("k", "v");
document.title = "get " + g + " " + Quillon.GetControlParams("NoSuchCfg", "s", "k", "dflt");
</script>)"},
              {"apps.html", R"(<script>
document.title = "apps " + Quillon.OpenApp("recorder.exe") + " " +
    Quillon.OpenApp("recorder.exe", "p1") + " " + external.OpenZqbrowser("page://x") + " " +
    external.OpenZqbrowser("page://x", false);
</script>)"}});
  ASSERT_TRUE(Open(host, "page://site/get.html"));
  // "Get" waited for its own time-out (the engine gives a call that timed out no value); the
  // next call was answered as usual.
  EXPECT_TRUE(host.WaitTitle("get undefined dflt"));
  // A program starts with its parameters when given, as from a browser frame's page; the
  // stand-alone browser needs its two page arguments: with one nothing starts and no reply
  // comes (there is no stand-alone browser here: its start fails).
  ASSERT_TRUE(Open(host, "page://site/apps.html"));
  EXPECT_TRUE(host.WaitTitle("apps true true undefined false"));
  std::string started;
  EXPECT_TRUE(host.Pump([&] {
    started = testing_support::ReadFileBytes(testing_support::EnvVar(L"CORVANE_FAKE_JOURNAL"));
    return started.find("recorder.exe|p1|") != std::string::npos &&
           started.find("recorder.exe||") != std::string::npos;
  })) << started;
  EXPECT_TRUE(host.EventsOfType(10).empty());
  EndChild();
}

TEST(WebCorePages, WithoutAHostOrABrowserCallsAreStillSettled) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("WebCorePagesChild", "WithoutAHostOrABrowser"));
}

TEST(WebCorePagesChild, DISABLED_WithoutAHostOrABrowser) {
  Host host;
  ASSERT_TRUE(host.started());
  bridge::SetSyncCallLimits({/*lockMs=*/1000, /*replyMs=*/500});
  host.Serve({{"sync.html", R"(<script>
document.title = "sync [" + external.SyncCallFun("app.x", 1) + "] " +
    external.SyncCallFun("core.loadResult", 1);
</script>)"}});
  // A form without a host handler answers a waiting page at once, as a browser frame does: the
  // host's answer is empty, "core.loadResult" is answered by the form itself.
  auto* bare = dynamic_cast<webcore::TfrmCefWebCore*>(
      FormOf(GetWebCoreFormEx(nullptr, &host, 0, nullptr, {}, nullptr)));
  ASSERT_TRUE(bare);
  bare->SetFormStyle(nullptr, &host, false, {}, nullptr);
  bare->Show();
  bare->SetUrl("page://site/sync.html");
  EXPECT_TRUE(host.Pump([&] { return bare->Title() == L"sync [] true"; })) << bare->Title();
  EXPECT_TRUE(host.Events().empty());

  // A page call that reaches the form when it has no engine browser is dropped, not kept.
  auto* idle = dynamic_cast<webcore::TfrmCefWebCore*>(
      FormOf(GetWebCoreFormEx(nullptr, &host, 0, nullptr, host.Handler(), nullptr)));
  ASSERT_TRUE(idle);
  ASSERT_FALSE(idle->EngineBrowser());
  webcore::TCefCoreEvent sink(*idle);
  CefRefPtr<CefProcessMessage> call = CefProcessMessage::Create("SyncCallFun");
  call->GetArgumentList()->SetString(0, "app.never");
  call->GetArgumentList()->SetString(1, "reply");
  call->GetArgumentList()->SetInt(2, 1);
  ASSERT_TRUE(sink.OnProcessMessage(call));
  EXPECT_EQ(sink.PendingCalls(), 1u);
  EXPECT_TRUE(host.Pump([&] { return sink.PendingCalls() == 0; }, 5000));
  EXPECT_FALSE(host.FindEvent(10, "app.never"));
  EndChild();
}

TEST(WebCorePages, ShowAndPopBubbleOpenWebCoreForms) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("WebCorePagesChild", "ShowAndPopBubble"));
}

TEST(WebCorePagesChild, DISABLED_ShowAndPopBubble) {
  Host host;
  ASSERT_TRUE(host.started());
  RecordedBoxes boxes;
  host.Serve({{"opener.html", "<title>opener</title>"},
              {"t1.html", "<title>t1</title>"},
              {"t2.html", "<title>t2</title>"},
              {"t3.html", "<title>t3</title>"},
              {"t4.html", "<title>t4</title>"},
              {"t5.html", "<title>t5</title>"}});
  webcore::TfrmCefWebCore* opener = Open(host, "page://site/opener.html");
  ASSERT_TRUE(host.WaitTitle("opener"));
  auto run = [&](const std::string& script) { opener->ExecuteScript(script); };

  // Exactly five page arguments: the fifth holds the window options.
  run("Quillon.Show('page://site/t1.html', false, 300, 200, 'HideHeadBar=0;Fixed=1');");
  ASSERT_TRUE(host.WaitTitle("t1"));
  webcore::TFrmBaseWebCore* t1 = FormWithTitle(host, "t1");
  ASSERT_TRUE(t1);
  EXPECT_EQ(t1->Width(), 300);
  EXPECT_TRUE(t1->HeadBarVisible());
  EXPECT_TRUE(t1->Fixed());
  EXPECT_TRUE(t1->bIsPopForm());
  EXPECT_EQ(::GetWindow(t1->Handle(), GW_OWNER), opener->Handle());

  // More: title (kept against the page's), options, name and data.
  run("Form.Show('page://site/t2.html', false, 320, 240, 'Two', 'HideHeadBar=0;', 'named', 'd2');");
  ASSERT_TRUE(host.WaitTitle("t2"));
  webcore::TFrmBaseWebCore* t2 = FormWithTitle(host, "t2");
  ASSERT_TRUE(t2);
  EXPECT_EQ(t2->Title(), L"Two");
  EXPECT_EQ(t2->FormData(), "d2");
  EXPECT_EQ(t2->sFormName(), "named");
  EXPECT_EQ(static_cast<forms::TForm*>(shell::GetQuillon().GetForm("named")), t2);

  // Modal (a callback) for the name of a window that shows: the error box, nothing opens.
  const size_t forms = WebCoreForms().size();
  run("Form.Show('page://site/t3.html', false, 300, 200, 'M', '', 'named', '', function () {});");
  ASSERT_TRUE(host.Pump([&] { return !boxes.texts.empty(); }));
  EXPECT_EQ(boxes.texts[0], L"模态接口异常：窗口名[named]已存在，请重新命名！");
  EXPECT_EQ(WebCoreForms().size(), forms);

  // Modal for a new window: the opener waits disabled until the new form closes.
  run("Form.Show('page://site/t4.html', false, 300, 200, 'M4', '', '', '', function () {});");
  ASSERT_TRUE(host.WaitTitle("t4"));
  webcore::TFrmBaseWebCore* t4 = FormWithTitle(host, "t4");
  ASSERT_TRUE(t4);
  EXPECT_FALSE(::IsWindowEnabled(opener->Handle()));
  EXPECT_EQ(t4->ParentWebForm(), opener->Handle());
  ::PostMessageW(t4->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(host.Pump([&] { return ::IsWindowEnabled(opener->Handle()) != FALSE; }));

  // PopBubble: title, an ignored number, then the options.
  run("Quillon.PopBubble('page://site/t5.html', false, 220, 120, 'Bub', 0, 'HideHeadBar=0;');");
  ASSERT_TRUE(host.WaitTitle("t5"));
  webcore::TFrmBaseWebCore* t5 = FormWithTitle(host, "t5");
  ASSERT_TRUE(t5);
  EXPECT_EQ(t5->OpenFormSet().RunMode, 4);
  EXPECT_EQ(t5->Title(), L"Bub");
  EXPECT_EQ(t5->Width(), 220);
  EndChild();
}

TEST(WebCorePages, PopupsMenusDialogsAndDownloads) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("WebCorePagesChild", "PopupsMenusDialogsAndDownloads"));
}

TEST(WebCorePagesChild, DISABLED_PopupsMenusDialogsAndDownloads) {
  Host host;
  ASSERT_TRUE(host.started());
  shell::GetQuillon().ControlParams.lstPopupMenus = {L"刷新=1001", L"分隔线", L"我的=2002"};
  std::vector<int> buttons = {IDOK, IDCANCEL};
  forms::ScopedMessageBoxHandler boxes([&](HWND, const std::wstring&, const std::wstring&, UINT) {
    const int button = buttons.empty() ? IDCANCEL : buttons.front();
    if (!buttons.empty()) buttons.erase(buttons.begin());
    return button;
  });
  host.Serve({{"p.html", "<title>p</title>"}, {"pop.html", "<title>pop</title>"}});
  host.respond = [](const HostEvent& e, IAppContext* ctx) {
    if (e.type == 2 && e.params.at("URL") == "page://site/cancelled.html")
      SetParam(ctx, "Cancel", "True");
  };
  webcore::TfrmCefWebCore* form = Open(host, "page://site/p.html");
  ASSERT_TRUE(host.WaitTitle("p"));

  // A page opens a web-core pop-up after asking the host (event 2 with the default options);
  // one the host cancels and a listed file type open none.
  const size_t before = WebCoreForms().size();
  form->ExecuteScript("window.open('page://site/cancelled.html', 'c');");
  form->ExecuteScript("window.open('page://site/file.ZIP');");
  form->ExecuteScript("window.open('page://site/pop.html', 'pn');");
  ASSERT_TRUE(host.WaitTitle("pop"));
  webcore::TFrmBaseWebCore* pop = FormWithTitle(host, "pop");
  ASSERT_TRUE(pop);
  EXPECT_TRUE(pop->bIsPopForm());
  EXPECT_EQ(WebCoreForms().size(), before + 1);
  std::optional<HostEvent> asked;
  for (HostEvent& e : host.EventsOfType(2))
    if (e.params["URL"] == "page://site/pop.html") asked = e;
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->params["targetFrameName"], "pn");
  EXPECT_EQ(asked->params["Width"], "1000");
  std::vector<CefString> loaded;
  StandinControl()->GetLoadedUrls(loaded);
  bool zip = false;
  for (const CefString& u : loaded) zip |= u.ToString() == "page://site/file.ZIP";
  EXPECT_TRUE(zip) << "the listed file type is loaded in the form's own browser";

  // The configured context menu: its items, a click on one raises event 12, 1001 reloads.
  CefRefPtr<CefBrowser> browser = form->EngineBrowser();
  std::vector<CefString> labels;
  StandinControl()->RaiseContextMenu(browser->GetIdentifier(), 2002, labels);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].ToWString(), L"刷新");
  EXPECT_EQ(labels[2].ToWString(), L"我的");
  ASSERT_TRUE(host.Pump([&] { return host.FindEvent(12, "OnPopupMenuClick").has_value(); }));
  EXPECT_EQ(host.FindEvent(12, "OnPopupMenuClick")->callerNo, 2002);
  const size_t titles = host.EventsOfType(1).size();
  labels.clear();
  StandinControl()->RaiseContextMenu(browser->GetIdentifier(), 1001, labels);
  EXPECT_TRUE(host.Pump([&] { return host.EventsOfType(1).size() > titles; }));

  // confirm answers true only for OK.
  form->ExecuteScript("var c1 = confirm('one?');");
  form->ExecuteScript("document.title = 'confirm ' + c1 + ' ' + confirm('two?');");
  EXPECT_TRUE(host.WaitTitle("confirm true false"));

  // A download lands in the library's folder under the file name the engine suggested.
  StandinControl()->RaiseDownload(browser->GetIdentifier(), "page://site/p.html",
                                  "..\\..\\evil.html");
  std::vector<CefString> downloads;
  ASSERT_TRUE(host.Pump([&] {
    downloads.clear();
    StandinControl()->GetDownloads(downloads);
    return !downloads.empty();
  }));
  EXPECT_EQ(downloads[0].ToWString(),
            L"page://site/p.html|" + shell::TQuillon::LibraryFolder() + L"evil.html");
  EndChild();
}

TEST(WebCorePages, WindowNamesAreHeldByOneWindowOfEitherKind) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("WebCorePagesChild", "WindowNames"));
}

TEST(WebCorePagesChild, DISABLED_WindowNames) {
  Host host;
  ASSERT_TRUE(host.started());
  RecordedBoxes boxes;
  host.Serve({{"opener.html", "<title>opener</title>"},
              {"browser.html", "<title>browser</title>"},
              {"a.html", "<title>a</title>"},
              {"b.html", "<title>b</title>"},
              {"c.html", "<title>c</title>"},
              {"d.html", "<title>d</title>"},
              {"asked.html", "<title>asked</title>"},
              {"swapped.html", "<title>swapped</title>"}});
  host.respond = [](const HostEvent& e, IAppContext* ctx) {
    if (e.type != 2) return;
    if (e.params.at("URL") == "page://site/cancelled.html") SetParam(ctx, "Cancel", "True");
    if (e.params.at("URL") == "page://site/asked.html")
      SetParam(ctx, "URL", "page://site/swapped.html");
  };
  webcore::TfrmCefWebCore* opener = Open(host, "page://site/opener.html");
  ASSERT_TRUE(host.WaitTitle("opener"));
  windows::TMainForm* browser = host.Open("page://site/browser.html");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(host.WaitTitle("browser"));
  auto* frame = dynamic_cast<frame::TMyBrowser*>(browser->getCurrentCef(false));
  ASSERT_TRUE(frame);
  auto held = [](const char* name) {
    return static_cast<forms::TForm*>(shell::GetQuillon().GetForm(name));
  };

  // A web-core form named "X"; the browser window's page asking for "X" shows that one again.
  opener->ExecuteScript(
      "Form.Show('page://site/a.html', false, 300, 200, 'A', 'HideHeadBar=0;', 'X', 'da');");
  ASSERT_TRUE(host.WaitTitle("a"));
  webcore::TFrmBaseWebCore* x = FormWithTitle(host, "a");
  ASSERT_TRUE(x);
  ASSERT_EQ(held("X"), x);
  const size_t webCoreForms = WebCoreForms().size();
  frame->ExcuteScript(
      "Form.Show('page://site/b.html', false, 300, 200, 'B', 'HideHeadBar=0;', 'X', 'db');");
  ASSERT_TRUE(host.WaitTitle("b"));
  EXPECT_EQ(FormWithTitle(host, "b"), x) << "no second window for the name";
  EXPECT_EQ(x->FormData(), "db");
  EXPECT_EQ(held("X"), x);

  // A browser window named "Y"; a web-core page asking for "Y" shows that one again.
  frame->ExcuteScript(
      "Form.Show('page://site/c.html', false, 300, 200, 'C', 'HideHeadBar=0;', 'Y', '');");
  ASSERT_TRUE(host.WaitTitle("c"));
  auto* y = dynamic_cast<windows::TMainForm*>(held("Y"));
  ASSERT_TRUE(y);
  opener->ExecuteScript(
      "Form.Show('page://site/d.html', false, 300, 200, 'D', 'HideHeadBar=0;', 'Y', 'dd');");
  EXPECT_TRUE(host.Pump([&] { return y->Url() == "page://site/d.html"; }));
  EXPECT_EQ(held("Y"), y);
  EXPECT_EQ(WebCoreForms().size(), webCoreForms);
  // A modal request for the other kind's window is refused as for a window that shows.
  opener->ExecuteScript(
      "Form.Show('page://site/d.html', false, 300, 200, 'M', '', 'Y', '', function () {});");
  ASSERT_TRUE(host.Pump([&] { return !boxes.texts.empty(); }));
  EXPECT_EQ(boxes.texts[0], L"模态接口异常：窗口名[Y]已存在，请重新命名！");

  // A form that goes removes only the name it holds itself.
  webcore::TFrmBaseWebCore* other =
      FormOf(GetWebCoreFormEx(nullptr, &host, 0, nullptr, host.Handler(), nullptr));
  ASSERT_TRUE(other);
  other->SetFormName("X");
  ::PostMessageW(other->Handle(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(host.Pump([&] { return !forms::Application().Exists(other); }));
  EXPECT_EQ(held("X"), x);
  ::PostMessageW(x->Handle(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(host.Pump([&] { return !forms::Application().Exists(x); }));
  EXPECT_EQ(held("X"), nullptr);

  // Without a title bar the host is asked first: it may cancel the window or name another URL.
  const size_t forms = WebCoreForms().size();
  opener->ExecuteScript(
      "Quillon.Show('page://site/cancelled.html', false, 300, 200, 'HideHeadBar=1;');");
  opener->ExecuteScript(
      "Quillon.Show('page://site/asked.html', false, 300, 200, '', 'HideHeadBar=1;', 'n', '');");
  ASSERT_TRUE(host.WaitTitle("swapped"));
  EXPECT_EQ(WebCoreForms().size(), forms + 1);
  std::vector<std::string> asked;
  for (HostEvent& e : host.EventsOfType(2)) {
    EXPECT_EQ(e.name, "OnNewWindow2");
    asked.push_back(e.params["URL"] + "|" + e.params["targetFrameName"]);
  }
  EXPECT_EQ(asked,
            (std::vector<std::string>{"page://site/cancelled.html|", "page://site/asked.html|n"}));
  EndChild();
}

// The page objects Form and Quillon in both render modes: page data, settings, windows opened by
// pages, and page functions registered by name and called by other pages and by the host from
// another thread.
#include <gtest/gtest.h>

#include <thread>

#include "BridgeFixture.h"
#include "bridge/CallBack.h"
#include "shell/ConfigFiles.h"
#include "shell/CorvaneContext.h"
#include "windows/MainForm.h"

using namespace bridge_test;

namespace {

// The parameterised tests only start a child scenario. The render mode reaches that child through
// the engine folder, since the arguments of Run name just the suite and the scenario.
class PageObjects : public ::testing::TestWithParam<RenderMode> {};

// Asks the window itself for its form by message. The answer is a raw pointer carried in the
// message result, so it has meaning only inside the process that owns the window.
windows::TMainForm* FormOf(HWND hwnd) {
  return reinterpret_cast<windows::TMainForm*>(
      ::SendMessageW(hwnd, windows::wm::WM_WEB_GET_FORM, 0, 0));
}

// The LPARAM must be the address of a vector of form pointers; matching windows are appended to
// it.
BOOL CALLBACK CollectBrowserWindow(HWND h, LPARAM p) {
  // Zeroed so that a failed name query leaves an empty string, which matches nothing.
  wchar_t cls[32] = {};
  ::GetClassNameW(h, cls, 32);
  if (std::wstring(cls) == L"TfrmSubBrowser")
    reinterpret_cast<std::vector<windows::TMainForm*>*>(p)->push_back(FormOf(h));
  // TRUE continues the enumeration; FALSE would end it at the first window.
  return TRUE;
}

// The framework windows of this thread, in no particular order.
std::vector<windows::TMainForm*> BrowserWindows() {
  // A local vector is enough because EnumThreadWindows makes its callbacks before it returns.
  std::vector<windows::TMainForm*> out;
  ::EnumThreadWindows(::GetCurrentThreadId(), &CollectBrowserWindow,
                      reinterpret_cast<LPARAM>(&out));
  return out;
}

}  // namespace

TEST_P(PageObjects, FormAndQuillonFunctions) {
  EngineFolder folder(GetParam());
  EXPECT_TRUE(folder.Run("PageObjectsChild", "FormAndQuillon"));
}

TEST_P(PageObjects, RegisteredFunctionsAreReachedFromPagesAndTheHost) {
  EngineFolder folder(GetParam());
  EXPECT_TRUE(folder.Run("PageObjectsChild", "RegisteredFunctions"));
}

INSTANTIATE_TEST_SUITE_P(Modes, PageObjects,
                         ::testing::Values(RenderMode::Thread, RenderMode::SubProcess),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

// The DISABLED_ prefix keeps GoogleTest from running this scenario in a plain run; the
// parameterised test above starts it in a child.
TEST(PageObjectsChild, DISABLED_FormAndQuillon) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"a.html", R"(<title>a</title><script>
var r = Quillon.RegisterFun("fromB", function (x, y) { document.title = "a1 got " + x + "," + y; }) +
        Quillon.RegisterFun("fromB", function (x, y) { document.title = "a2 got " + x + "," + y; });
Quillon.Set("k", "v1");
var g = Quillon.Get("k", "def") + "," + Quillon.Get("none", "def");
Quillon.Set("k", "");
g += "," + Quillon.Get("k", "gone") + "," + Quillon.Set("only");
var c = Quillon.SetControlParams("BridgeCfg", "Sec", "Key", "值") + "," +
        Quillon.GetControlParams("BridgeCfg", "sec", "key", "d") + "," +
        Quillon.GetControlParams("Quillon", "Net", "State", "x") + "," +
        Quillon.GetControlParams("NoSuchCfg", "s", "k", "dflt");
document.title = "a ready " + r + "|" + g + "|" + c + "|" + Quillon.QueryInfo("WindowState");
Form.Show("page://site/b.html", false, 300, 200, "Bee", "HideHeadBar=0;", "wb", "data-of-b");
Quillon.PopBubble("page://site/c.html", false, 220, 120, "Bubble", 0, "");
</script>)"},
              {"b.html", R"(<script>
document.title = "b " + Form.Get("Data") + " " + Quillon.CallRegFun("fromB", 7, "s");
</script>)"},
              {"c.html", R"(<title>bubble page</title>)"}});
  windows::TMainForm* a = host.Open("page://site/a.html");
  ASSERT_TRUE(a);
  // "truefalse" shows that RegisterFun answers with text, since two JavaScript booleans would add
  // up to 1. Setting "k" to an empty string makes the next Get fall back to its default, "gone",
  // and the lower-case "sec" and "key" still find the value stored under "Sec" and "Key".
  EXPECT_TRUE(host.WaitTitle(Ansi("a ready truefalse|v1,def,gone,False|1,值,1,dflt|wsNormal")));
  EXPECT_TRUE(host.WaitTitle("b data-of-b true"));
  // The second registration returned false, yet its function is the one called: a repeated name
  // within a page replaces the earlier function.
  EXPECT_TRUE(host.WaitTitle("a2 got 7,s"));
  // A pop bubble raises no web events of its own: its window shows that it opened.
  EXPECT_TRUE(host.Pump([] {
    for (windows::TMainForm* w : BrowserWindows())
      if (w->RunMode() == windows::RMAsPopBubble && w->CurShowedUrl() == "page://site/c.html")
        return true;
    return false;
  }));
  // Reads the setting from the host's side, which proves that the page's write reached the shared
  // configuration.
  rules::TBaseConfigSection* cfg = shell::GetConfigsManage().GetConfig(L"BridgeCfg");
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->GetParamsValue(L"Sec", L"Key", L""), L"值");
  int shown = 0, bubbles = 0;
  for (windows::TMainForm* w : BrowserWindows()) {
    if (w == a) continue;
    // The window keeps the title passed to Form.Show although b.html sets its own document.title.
    if (w->Title() == L"Bee") {
      ++shown;
      EXPECT_EQ(w->FormData(), "data-of-b");
    }
    if (w->RunMode() == windows::RMAsPopBubble) ++bubbles;
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(bubbles, 1);
  EndChild();
}

TEST(PageObjectsChild, DISABLED_RegisteredFunctions) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"keep.html", R"(<script>
Quillon.RegisterFun("notify", function (i, b, d, s) {
  document.title = "notified " + i + " " + b + " " + d + " " + s + " " + typeof i + typeof b + typeof d;
});
document.title = "keep ready";
</script>)"},
              {"gone.html", R"(<script>
Quillon.RegisterFun("bye", function () { document.title = "bye called"; });
document.title = "gone ready";
</script>)"},
              {"after.html", R"(<title>after</title>)"},
              {"twin1.html", R"(<script>
Quillon.RegisterFun("dup", function (v) { document.title = "dup one " + v; });
document.title = "twin1 ready";
</script>)"},
              {"twin2.html", R"(<script>
Quillon.RegisterFun("dup", function (v) { document.title = "dup two " + v; });
document.title = "twin2 ready";
</script>)"}});
  windows::TMainForm* keep = host.Open("page://site/keep.html");
  windows::TMainForm* gone = host.Open("page://site/gone.html");
  ASSERT_TRUE(keep && gone);
  ASSERT_TRUE(host.WaitTitle("keep ready"));
  ASSERT_TRUE(host.WaitTitle("gone ready"));
  // The other page goes: its script context is released, this page's functions stay.
  gone->getCurrentCef(false)->ExecuteScript("location.href = 'page://site/after.html';");
  // Waits until the old page has been replaced, so the calls below run after its context is gone.
  ASSERT_TRUE(host.WaitTitle("after"));

  // Neither call is expected to return -1, so a result that was never assigned fails the checks.
  int sent = -1, unknown = -1;
  std::thread worker([&] {
    auto args = shell::TJsCallerInf::Create();
    args->AddParamsInt(0, 5);
    args->AddParamsBool(1, 1);
    // The numbers passed here skip 2, yet the page function receives four consecutive arguments:
    // 5, true, 2.5 and the text.
    args->AddParamsFloat(3, 2.5);
    args->AddParamsText(4, Ansi("文字").c_str());
    sent = bridge::CallRegisterFun("notify", args.get());
    unknown = bridge::CallRegisterFun("nobody", args.get());
  });
  // Must stay a non-fatal check: an ASSERT would leave the function with the thread still
  // joinable, and its destructor would end the process.
  EXPECT_TRUE(host.WaitTitle(Ansi("notified 5 true 2.5 文字 numberbooleannumber")));
  // Joining also makes it valid to read the two results the worker wrote.
  worker.join();
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(unknown, 0);

  // A name registered by two frames reaches the frame that was created last.
  ASSERT_TRUE(host.Open("page://site/twin1.html"));
  // Waiting here ensures that twin1 has registered "dup" before twin2 exists.
  ASSERT_TRUE(host.WaitTitle("twin1 ready"));
  ASSERT_TRUE(host.Open("page://site/twin2.html"));
  ASSERT_TRUE(host.WaitTitle("twin2 ready"));
  // The call comes from a third page, so neither twin is merely calling its own function.
  keep->getCurrentCef(false)->ExecuteScript("Quillon.CallRegFun('dup', 5);");
  EXPECT_TRUE(host.WaitTitle("dup two 5"));
  // The condition is never true, so this pumps for the full 500 ms and gives a wrongly delivered
  // "dup one 5" time to arrive before the events are checked.
  host.Pump([] { return false; }, 500);
  for (HostEvent& e : host.EventsOfType(1)) EXPECT_NE(e.params["Text"], "dup one 5");
  EndChild();
}

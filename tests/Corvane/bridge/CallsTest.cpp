// Page calls through the page objects in both render modes: a synchronous call answered by the
// host's handler, an asynchronous call answered later from another thread.
#include <gtest/gtest.h>

#include <thread>

#include "BridgeFixture.h"
#include "Text/TypedParams.h"

using namespace bridge_test;

namespace {

class PageCalls : public ::testing::TestWithParam<RenderMode> {};

// The render process of the sub-process mode: the pid the engine's sub-process program logged.
std::string SubProcessPid(const EngineFolder& folder) {
  for (const std::string& line : folder.Journal())
    if (line.rfind("start ", 0) == 0) return line.substr(6);
  return {};
}

}  // namespace

TEST_P(PageCalls, SyncAndAsyncCallsAreAnswered) {
  EngineFolder folder(GetParam());
  ASSERT_TRUE(folder.Run("PageCallsChild", "SyncAndAsync"));
  if (GetParam() == RenderMode::SubProcess) {
    // The reply block the calls named is the sub-process's own.
    const std::string pid = SubProcessPid(folder);
    ASSERT_FALSE(pid.empty());
    EXPECT_NE(folder.DayLogs().find("evName=EVT_SyncCallFun_" + pid + "#"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PageCalls,
                         ::testing::Values(RenderMode::Thread, RenderMode::SubProcess),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

TEST(PageCallsChild, DISABLED_SyncAndAsync) {
  Host host;
  ASSERT_TRUE(host.started());
  host.Serve({{"calls.html",
               R"(<title>calls</title><script>
var r = external.SyncCallFun("app.echo", 1, 2.5, true, "文本", function () {}, null);
document.title = "sync:" + r;
external.CallFun("app.later", "x", function (a, b) { document.title = "async:" + a + ":" + b; });
</script>)"}});
  std::thread worker;
  LRESULT strayAnswer = 0;
  host.respond = [&](const HostEvent& e, IAppContext* ctx) {
    if (e.type == 10 && e.name == "app.echo") SetRet(ctx, "echo:" + e.args[3].second);
    if (e.type == 9 && e.name == "app.later") {
      const HWND web = e.webId;
      const int callerNo = e.callerNo;
      worker = std::thread([web, callerNo, &strayAnswer] {
        // An address that points nowhere readable is refused, not followed.
        strayAnswer = ::SendMessageA(web, 2029, WPARAM(callerNo), 0x1000);
        const std::string result = R"({"paramTypes":[4,0],"paramValues":["done",5]})";
        ::SendMessageA(web, 2029, WPARAM(callerNo), reinterpret_cast<LPARAM>(result.c_str()));
      });
    }
  };
  windows::TMainForm* form = host.Open("page://site/calls.html");
  ASSERT_TRUE(form);
  EXPECT_TRUE(host.WaitTitle(Ansi("sync:echo:文本")));
  EXPECT_TRUE(host.WaitTitle("async:done:5"));
  if (worker.joinable()) worker.join();
  EXPECT_EQ(strayAnswer, -1);

  auto sync = host.FindEvent(10, "app.echo");
  ASSERT_TRUE(sync);
  EXPECT_EQ(sync->callerNo, 0);
  EXPECT_EQ(sync->funName, "app.echo");
  EXPECT_EQ(sync->params["FunName"], "app.echo");
  EXPECT_EQ(sync->params["IsUserIE"], "0");
  EXPECT_EQ(sync->params["OpenState"], "3");
  EXPECT_EQ(sync->params["SrcUrl"], "page://site/calls.html");
  EXPECT_EQ(sync->params["RootHandle"],
            std::to_string(reinterpret_cast<std::uintptr_t>(sync->sender)));
  EXPECT_TRUE(sync->webId && ::GetAncestor(sync->webId, GA_ROOT) == sync->sender);
  // 1, 2.5, true, the text; the function and null travel as empty texts.
  ASSERT_EQ(sync->args.size(), 6u);
  const std::vector<int> types = {0, 3, 1, 4, 4, 4};
  for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(sync->args[i].first, types[i]) << i;
  auto desc = text::ParseCallerDescription(std::wstring(sync->json.begin(), sync->json.end()));
  ASSERT_TRUE(desc);
  EXPECT_EQ(desc->funName, L"app.echo");
  EXPECT_EQ(desc->webId, std::int64_t(reinterpret_cast<std::intptr_t>(sync->webId)));
  EXPECT_EQ(desc->params.size(), 6u);

  auto async = host.FindEvent(9, "app.later");
  ASSERT_TRUE(async);
  EXPECT_GT(async->callerNo, 0);
  EXPECT_EQ(async->args, (std::vector<std::pair<int, std::string>>{{4, "x"}, {4, "AnonymFun"}}));
  EndChild();
}

// The pure rules of the bridges: which device-job reports reach the page, and the usage keeper's
// record of products.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Json/JsonIntf.h"
#include "Text/Utf.h"
#include "bridges/KeeperRules.h"
#include "bridges/KwbJobRules.h"

using namespace nimbrel::bridges;

namespace {

// The clock the throttle reads through FakeTicks. A test moves it by assignment, so the intervals
// are exact and nothing has to wait.
std::uint64_t gNow = 0;
std::uint64_t FakeTicks() { return gNow; }

// Comparing parsed values keeps member order out of the expectations, while a missing or
// additional member still fails a whole-object comparison. Text that is not JSON throws and so
// fails the test.
nlohmann::json Parsed(const std::wstring& text) {
  return nlohmann::json::parse(text::WideToUtf8(text));
}

}  // namespace

// Reports 100 ms apart reach the page at most every 300 ms; a new job's first report passes.
TEST(BridgeRules, ProgressReportsReachThePageAtMostEvery300Ms) {
  ProgressThrottle throttle(&FakeTicks);
  std::vector<std::uint64_t> passed;
  for (gNow = 5000; gNow <= 6000; gNow += 100) {
    if (throttle.Accept()) passed.push_back(gNow);
  }
  // The interval counts from the last report that passed, not from the last one offered: 5100 and
  // 5200 are refused without delaying 5300. 6000 is refused too, being only 100 ms after 5900.
  EXPECT_EQ(passed, (std::vector<std::uint64_t>{5000, 5300, 5600, 5900}));
  // 50 ms after the last pass at 5900 is too early; Reset lets a report through at the very same
  // tick.
  gNow = 5950;
  EXPECT_FALSE(throttle.Accept());
  throttle.Reset();
  EXPECT_TRUE(throttle.Accept());

  PositionFilter positions;
  std::vector<int> seen;
  // Each position is compared with the one before it, not with all seen so far, so the last 0
  // passes again after 50. The first 0 passes as well: a new filter must not start out as if 0 had
  // been reported.
  for (int p : {0, 0, 10, 10, 10, 50, 0}) {
    if (positions.Accept(p)) seen.push_back(p);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 10, 50, 0}));
  EXPECT_FALSE(positions.Accept(0));
  positions.Reset();  // a new job: its first report passes even at the last job's position
  EXPECT_TRUE(positions.Accept(0));
}

TEST(BridgeRules, JobObjectsNameTheirSubject) {
  KwbJobSubject add{KwbJobKind::AddApp, L"a1", L"App", L"D:\\app", L"1.0", L""};
  EXPECT_EQ(Parsed(KwbProgressJson(add, L"step", 40)), (nlohmann::json{{"appId", "a1"},
                                                                       {"appName", "App"},
                                                                       {"appPath", "D:\\app"},
                                                                       {"appVersion", "1.0"},
                                                                       {"message", "step"},
                                                                       {"progress", 40},
                                                                       {"progressMax", 100}}));
  KwbJobSubject install{KwbJobKind::InstallApp, L"i1", L"", L"", L"", L""};
  // The key's spelling matters to the page: an install job's progress says "appID", but its
  // completion below says "appId".
  EXPECT_EQ(Parsed(KwbProgressJson(install, L"m", 5)).value("appID", ""), "i1");
  // A failure appends the library's message to the fixed text. A success, as in the run job below,
  // drops the message it is given.
  EXPECT_EQ(Parsed(KwbCompletionJson(install, false, L"disk full")),
            (nlohmann::json{{"success", false},
                            {"message", text::WideToUtf8(L"添加应用失败:disk full")},
                            {"appId", "i1"}}));
  KwbJobSubject run{KwbJobKind::RunBsSoft, L"", L"", L"", L"", L"s9"};
  EXPECT_EQ(Parsed(KwbCompletionJson(run, true, L"ignored")),
            (nlohmann::json{{"success", true},
                            {"message", text::WideToUtf8(L"运行办税软件成功。")},
                            {"kwbSoftId", "s9"}}));
  KwbJobSubject init{KwbJobKind::AppInitToLocal, L"", L"", L"", L"", L"s9"};
  EXPECT_EQ(Parsed(KwbCompletionJson(init, false, L"x")).value("message", ""),
            text::WideToUtf8(L"安装办税软件失败:x"));
  EXPECT_EQ(Parsed(KwbCompletionJson(init, true, L"ignored")),
            (nlohmann::json{{"success", true},
                            {"message", text::WideToUtf8(L"安装办税软件成功。")},
                            {"kwbSoftId", "s9"}}));
}

// The same product used again in the same month with nothing new needs no writing; a new month,
// another program or an option does.
TEST(BridgeRules, TheKeeperCountsEveryMonthAProductIsUsedIn) {
  // p0 holds an object where the keeper expects an array; p1 is well formed and already has
  // January 2026.
  json::IJsonArrayPtr products = json::JsonArrayFromText(
      LR"([{"productID":"p0","exe":"x","statInfos":{"date":"202601","times":1}},{"productID":"p1","exe":"C:\\a.exe","statInfos":[{"date":"202601","times":1}]}])");
  const LocalTime january{2026, 1, 20, 9, 5, 7};
  const LocalTime february{2026, 2, 1, 0, 0, 0};
  EXPECT_FALSE(RecordProductUse(products, L"p1", L"C:\\a.exe", L"{}", january));
  // February is not yet among p1's months, so an entry is added; the same call again then finds it
  // and reports nothing to write.
  EXPECT_TRUE(RecordProductUse(products, L"p1", L"C:\\a.exe", L"{}", february));
  EXPECT_FALSE(RecordProductUse(products, L"p1", L"C:\\a.exe", L"{}", february));
  EXPECT_TRUE(RecordProductUse(products, L"p1", L"C:\\a.exe", LR"({"ver":"2"})", february));
  // Ids are compared with case, so "P1" becomes a third record beside "p1". An option that is not
  // JSON adds no members and does not stop the recording.
  EXPECT_TRUE(RecordProductUse(products, L"P1", L"C:\\b.exe", L"not json", january));
  // A "statInfos" that is no array (written by another program) is replaced, not appended to.
  EXPECT_TRUE(RecordProductUse(products, L"p0", L"x", L"{}", january));
  const nlohmann::json record = Parsed(products->ToString());
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[0]["statInfos"], (nlohmann::json::array({{{"date", "202601"}, {"times", 1}}})));
  // February was recorded three times, yet its "times" stays 1: the entry marks the month as used
  // and does not count the calls.
  EXPECT_EQ(record[1]["statInfos"], (nlohmann::json::array({{{"date", "202601"}, {"times", 1}},
                                                            {{"date", "202602"}, {"times", 1}}})));
  // Month, day and time are padded to two digits, so 2026, 2, 1, 0, 0, 0 gives this text.
  EXPECT_EQ(record[1]["lastUpdateTime"], "2026-02-01 00:00:00");
  EXPECT_EQ(record[1]["ver"], "2");
  // The whole record is compared, which also shows that nothing of the unreadable option was kept.
  EXPECT_EQ(record[2], (nlohmann::json{{"productID", "P1"},
                                       {"exe", "C:\\b.exe"},
                                       {"lastUpdateTime", "2026-01-20 09:05:07"},
                                       {"statInfos", {{{"date", "202601"}, {"times", 1}}}}}));
}

// The msg actions against the message-consumer double: configuration, fetches, the filter and
// the background fetch that reaches pages through MessageNotify.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

#include "Text/JsonMembers.h"
#include "Velmont/support/ActionsFixture.h"
#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "outside/ConsumerHelper.h"

namespace {

using velmont_test::ActionsFixture;

constexpr char kScript[] = R"({"messages": {
  "notice": [{"bizType": "xms.cancel", "id": 1},
             {"bizType": "xctp", "expireTime": "2000-01-01 00:00:00", "id": 2},
             {"bizType": "xctp", "expireTime": "2999-01-01 00:00:00", "id": 3},
             {"bizType": "000000_ZYTZ", "isDiscard": "TRUE", "id": 4},
             {"bizType": "other", "id": 5}]}})";

struct MessageCenterFixture : ActionsFixture {
  MessageCenterFixture() {
    folder.InstallFake(L"KQPNSApi.dll", L"KQPNSApi.dll");
    folder.Write(L"KQPNSApi.script.json", kScript);
    velmont::outside::UseConsumerLibrary(folder / L"KQPNSApi.dll");
  }
  std::vector<std::string> SetConfigs() {
    std::vector<std::string> lines;
    for (const std::string& l : folder.Journal(L"KQPNSApi")) {
      if (l.rfind("SetConfig|", 0) == 0) lines.push_back(l);
    }
    return lines;
  }
};

std::vector<int> Ids(const text::ojson& messages) {
  std::vector<int> ids;
  for (const auto& m : messages) ids.push_back(m["id"].get<int>());
  return ids;
}

TEST(MessageCenter, FetchesKeepOnlyMessagesForPages) {
  MessageCenterFixture f;
  const auto answer =
      text::ParseJsonText(win::AnsiToWide(f.Sync("msg.GetMessage", {"notice", "10", "0"})));
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["paramTypes"], text::ojson::parse("[4,0,0]"));
  const auto messages = text::ojson::parse(std::string((*answer)["paramValues"][0]));
  EXPECT_THAT(Ids(messages), ::testing::ElementsAre(3, 5));
  EXPECT_EQ((*answer)["paramValues"][1], 0);
  EXPECT_EQ((*answer)["paramValues"][2], 5);  // the end offset the module left

  const auto offset =
      text::ParseJsonText(win::AnsiToWide(f.Sync("msg.GetMessageOffset", {"notice", "1", "4"})));
  ASSERT_TRUE(offset);
  EXPECT_THAT(Ids(text::ojson::parse(std::string((*offset)["paramValues"][0]))),
              ::testing::ElementsAre(5));

  EXPECT_EQ(f.Sync("msg.GetMessage", {"InnerGetMsg", "10", "0"}), "");
  const auto journal = f.folder.Journal(L"KQPNSApi");
  EXPECT_EQ(std::count_if(
                journal.begin(), journal.end(),
                [](const std::string& l) { return l.find("InnerGetMsg") != std::string::npos; }),
            0);
}

// The module is configured once for the first action, without a user as account type "2", and
// again only when the token or the company list changed.
TEST(MessageCenter, ConfiguresOnceAndAgainOnlyForANewTokenOrCompanyList) {
  MessageCenterFixture f;
  f.Sync("msg.GetMessage", {"notice", "1", "0"});
  f.Sync("msg.GetMessage", {"notice", "1", "0"});
  ASSERT_EQ(f.SetConfigs().size(), 1u);
  EXPECT_THAT(f.SetConfigs()[0], ::testing::HasSubstr("|2||"));  // type 2, no account name

  EXPECT_EQ(f.Sync("msg.SetCurUserToken", {"t1"}), "true");
  f.Sync("msg.SendMsgReceipt", {"9", "1"});
  EXPECT_EQ(f.Sync("msg.SetCurUserToken", {"t1"}), "true");
  f.Sync("msg.GetMessage", {"notice", "1", "0"});
  EXPECT_EQ(f.SetConfigs().size(), 2u);
  EXPECT_EQ(f.Sync("msg.SetMsgEnterprise", {R"(["91130000"])"}), "true");
  f.Sync("msg.GetMessage", {"notice", "1", "0"});
  ASSERT_EQ(f.SetConfigs().size(), 3u);
  EXPECT_THAT(f.SetConfigs()[2], ::testing::HasSubstr(R"(|["91130000"]|)"));
  EXPECT_EQ(f.Sync("msg.SetCurUserToken"), "false");
  EXPECT_THAT(f.folder.Journal(L"KQPNSApi"), ::testing::Contains("SendMsgReceipt|REG-2|9|1"));
}

// A fetch of a new type starts a background fetch; its messages reach pages through
// MessageNotify with the type and the JSON text.
TEST(MessageCenter, BackgroundFetchDeliversMessageNotify) {
  MessageCenterFixture f;
  f.Sync("msg.GetMessage", {"notice", "10", "0"});
  const auto deliveries = f.WaitForDeliveries(1);
  ASSERT_GE(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].function, "MessageNotify");
  ASSERT_EQ(deliveries[0].args.size(), 2u);
  EXPECT_EQ(deliveries[0].args[0], "notice");
  EXPECT_THAT(Ids(text::ojson::parse(deliveries[0].args[1])), ::testing::ElementsAre(3, 5));
  EXPECT_THAT(f.folder.Journal(L"KQPNSApi"), ::testing::Contains("HttpRequestFetch|REG-1"));
}

// Pages call the msg actions from several threads at once: the module is configured once for
// all of them, and no fetch runs before its configuration is complete (every fetch carries the
// registration the configuration answered).
TEST(MessageCenter, ConcurrentCallsConfigureOnceAndFetchOnlyWithTheFinishedConfiguration) {
  MessageCenterFixture f;
  constexpr int kThreads = 6;
  win::UniqueHandle go(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::vector<std::thread> pages;
  for (int i = 0; i < kThreads; ++i) {
    pages.emplace_back([&, i] {
      ::WaitForSingleObject(go.get(), 10000);
      if (i % 2) f.Sync("msg.SetMsgEnterprise", {R"(["1"])"});
      f.Sync(i % 3 ? "msg.GetMessage" : "msg.GetMessageOffset", {"notice", "1", "0"});
    });
  }
  ::SetEvent(go.get());
  for (std::thread& t : pages) t.join();
  // The company list changed while the first calls ran: at most one configuration before it
  // and one after it.
  const std::vector<std::string> configs = f.SetConfigs();
  ASSERT_GE(configs.size(), 1u);
  EXPECT_LE(configs.size(), 2u);
  std::vector<std::string> fetches;
  for (const std::string& l : f.folder.Journal(L"KQPNSApi"))
    if (l.rfind("FetchEx|", 0) == 0 || l.rfind("FetchOffsetEx|", 0) == 0) fetches.push_back(l);
  EXPECT_GE(fetches.size(), size_t(kThreads));  // the pages' own and any background fetch
  for (const std::string& l : fetches) EXPECT_NE(l.find("|REG-"), std::string::npos) << l;
}

// A type whose fetch brought messages is not fetched again in the background until the next
// configuration; a fetch that finds nothing while the module reports a network error answers
// that error as its text.
TEST(MessageCenter, KnownTypesAreNotQueuedAgainAndNetworkErrorsAreAnswered) {
  MessageCenterFixture f;
  const std::string kind = "kind" + std::to_string(::GetCurrentProcessId());
  f.folder.Write(L"KQPNSApi.script.json",
                 R"({"messages": {")" + kind +
                     R"(": [{"bizType": "other", "id": 7}]},)"
                     R"( "lastError": {"code": "E42", "message": "net down"}})");
  const std::string queuedLine = win::WideToAnsi(L"已通知后台拉取") + kind;
  auto queued = [&] {
    const std::string logs = velmont_test::FrameworkDayLogs();
    size_t n = 0;
    for (size_t at = 0; (at = logs.find(queuedLine, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  f.Sync("msg.GetMessage", {kind, "10", "0"});
  EXPECT_EQ(queued(), 1u);
  f.Sync("msg.GetMessage", {kind, "10", "0"});
  EXPECT_EQ(queued(), 1u) << "a known type with messages is queued no second time";

  const auto answer =
      text::ParseJsonText(win::AnsiToWide(f.Sync("msg.GetMessage", {"empty" + kind, "10", "0"})));
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["paramValues"][0], "ErrorCode= E42 ErrorMsg=net down");
}

TEST(MessageCenter, MissingModuleAnswersItsError) {
  velmont_test::ProgramFolder empty;
  velmont::outside::TConsumerHelper helper(empty / L"KQPNSApi.dll");
  std::wstring id, error;
  EXPECT_EQ(helper.SetCofig(L"a", L"a", L"s", L"2", L"", L"", L"", L"", L"", id, error), -1);
  EXPECT_EQ(error, L"没有找到KQPNSApi.dll");
  std::wstring code, message;
  helper.GetLastNetFetchError(L"", code, message);
  EXPECT_EQ(message, L"没有找到KQPNSApi.dll");
}

// An error text that fills the module's buffer is read within the buffer.
TEST(MessageCenter, ErrorTextFillingTheBufferIsReadWithinIt) {
  velmont_test::ProgramFolder folder;
  folder.InstallFake(L"KQPNSApi.dll", L"KQPNSApi.dll");
  folder.Write(L"KQPNSApi.script.json", R"({"fetchError": ")" + std::string(700, 'e') + R"("})");
  velmont::outside::TConsumerHelper helper(folder / L"KQPNSApi.dll");
  std::int64_t begin = 0, end = 0;
  std::wstring json, error;
  EXPECT_EQ(helper.FetchEx(L"REG", L"notice", 1, begin, end, json, error), 0);
  EXPECT_EQ(error, std::wstring(511, L'e'));
  EXPECT_EQ(json, L"[]");
}

// A fault inside the module ends only the call: the operation answers its failure and names it.
TEST(MessageCenter, AFaultInsideTheModuleAnswersTheOperationsError) {
  velmont_test::ProgramFolder folder;
  folder.InstallFake(L"KQPNSApi.dll", L"KQPNSApi.dll");
  folder.Write(L"KQPNSApi.script.json", "{}");
  folder.Write(L"KQPNSApi.faults.txt", "FetchEx\r\n");
  velmont::outside::TConsumerHelper helper(folder / L"KQPNSApi.dll");
  std::int64_t begin = 0, end = 0;
  std::wstring json, error;
  EXPECT_EQ(helper.FetchEx(L"REG", L"notice", 1, begin, end, json, error), -1);
  EXPECT_EQ(error.rfind(L"TConsumerHelper.Fetch", 0), 0u) << win::WideToAnsi(error);
  EXPECT_NE(error.find(L"FetchEx"), std::wstring::npos) << win::WideToAnsi(error);
  EXPECT_EQ(helper.HttpRequestFetch(L"REG", error), 0);
}

}  // namespace

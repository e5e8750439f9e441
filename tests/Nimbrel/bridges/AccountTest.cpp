// The account module's page methods through the plug-in's exports: refused without the module;
// with its double (loaded by the test, as another module of the process would) configuration,
// domain, the signed-in user and the login-change callback.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

#include "Binders/KQAccountBinder.h"
#include "BridgePage.h"
#include "Text/Utf.h"
#include "Win/Handle.h"

using nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

const std::wstring kUser =
    LR"({"loginName":"li","token":"t1","loginInfo":{"accountId":"9","name":"Li"}})";

TEST(AccountUnavailable, MethodsThatNeedTheModuleAreRefused) {
  pluginhost::PageCalls page;
  EXPECT_FALSE(page.Bool(L"KQAccountEnable"));
  for (const wchar_t* method :
       {L"KQAccountConfig", L"KQAccountAppID", L"KQAccountLogined", L"KQAccountGetLoginedUser",
        L"KQAccountSetLoginedUser", L"KQAccountOnLoginUserChanged", L"KQAccountGetDomain"}) {
    EXPECT_EQ(bridges_test::Refusal(page, method), L"server error: KQAccount不可用！")
        << text::WideToUtf8(method);
  }
}

class Account : public bridges_test::BridgePage {
 protected:
  void SetUp() override {
    module = LoadFake(L"KQAccount.dll");
    ASSERT_TRUE(module);
  }
  void TearDown() override { FreeBridges(); }
  std::vector<std::string> Journal() const { return BridgePage::Journal(dir.path(), L"KQAccount"); }
  win::UniqueModule module;
};

TEST_F(Account, ConfigurationAndDomain) {
  EXPECT_TRUE(page.Bool(L"KQAccountEnable"));
  EXPECT_FALSE(page.Bool(L"KQAccountConfig", {{L"appId", L"A1"}, {L"appSecret", L"undefined"}}));
  EXPECT_THAT(Journal(), Not(Contains(::testing::StartsWith("Initialize"))));
  EXPECT_TRUE(page.Bool(L"KQAccountConfig", {{L"appId", L"A1"}, {L"appSecret", L"S1"}}));
  EXPECT_EQ(page.Text(L"KQAccountAppID"), L"A1");
  EXPECT_EQ(page.Text(L"KQAccountSecret"), L"S1");
  page.Call(L"KQAccountSetDomain", {{L"domain", L"tax.example"}});
  EXPECT_EQ(page.Text(L"KQAccountGetDomain"), L"tax.example");
  EXPECT_THAT(Journal(), Contains("Initialize|A1|S1|"));
}

// Setting a user signs it in and the callback hears of the change; "null" signs it out; a user
// without a token changes nothing.
TEST_F(Account, TheSignedInUserAndItsChanges) {
  EXPECT_EQ(page.Text(L"KQAccountGetLoginedUser"), L"null");
  ASSERT_TRUE(page.Bool(L"KQAccountOnLoginUserChanged", {{L"callback", L"changed"}}));
  EXPECT_TRUE(page.Bool(L"KQAccountSetLoginedUser", {{L"data", kUser}}));
  EXPECT_TRUE(page.Bool(L"KQAccountLogined"));
  const json user = json::parse(text::WideToUtf8(page.Text(L"KQAccountGetLoginedUser")));
  EXPECT_EQ(user.value("loginName", ""), "li");
  const json changed = page.Received(L"changed");
  EXPECT_FALSE(changed.contains("oldUser"));
  EXPECT_EQ(changed["newUser"], user);
  EXPECT_EQ(changed["changer"]["isCurrentProcess"], true);
  EXPECT_EQ(changed["changer"]["processId"], ::GetCurrentProcessId());

  EXPECT_TRUE(page.Bool(L"KQAccountSetLoginedUser",
                        {{L"data", LR"({"loginName":"x","loginInfo":{"accountId":"8"}})"}}));
  EXPECT_TRUE(page.Bool(L"KQAccountLogined"));  // no token: nothing changed

  EXPECT_TRUE(page.Bool(L"KQAccountSetLoginedUser", {{L"data", L"null"}}));
  EXPECT_FALSE(page.Bool(L"KQAccountLogined"));
  ASSERT_EQ(page.CallsOf(L"changed").size(), 2u);
  EXPECT_EQ(page.Received(L"changed", 1)["oldUser"], user);
  EXPECT_FALSE(page.Received(L"changed", 1).contains("newUser"));

  // A cleared callback hears nothing more.
  ASSERT_TRUE(page.Bool(L"KQAccountOnLoginUserChanged", {{L"callback", L"undefined"}}));
  EXPECT_TRUE(page.Bool(L"KQAccountSetLoginedUser", {{L"data", kUser}}));
  EXPECT_EQ(page.CallsOf(L"changed").size(), 2u);
}

// A sign-in made on another thread (as on the main program's action worker) fires the module's
// event there: the page hears of it on the main thread.
TEST_F(Account, AChangeMadeOnAnotherThreadReachesThePageOnTheMainThread) {
  ASSERT_TRUE(page.Bool(L"KQAccountOnLoginUserChanged", {{L"callback", L"changed"}}));
  std::thread signIn([] {
    binders::kqaccount::IKQAUser* user = nullptr;
    binders::KQAccountService()->UserFromJson(kUser.c_str(), &user);
    ASSERT_TRUE(user);
    binders::AccountLoginManager()->SetCurrentUser(user);
    user->Release();
  });
  signIn.join();
  json changed = page.Await(L"changed");
  ASSERT_TRUE(changed.is_object());
  EXPECT_EQ(changed["newUser"].value("loginName", ""), "li");
  EXPECT_THAT(page.CallThreadsOf(L"changed"), ElementsAre(page.MainThreadId()));
}

// The module faults while the page object withdraws its change event, so it keeps the event; its
// later calls (a sign-in on another thread, then on this one) reach no freed object: they are
// logged and end there, and a new page object hears of changes again.
TEST_F(Account, AChangeAfterAFaultedWithdrawalReachesNothingOfTheGoneObject) {
  ASSERT_TRUE(page.Bool(L"KQAccountOnLoginUserChanged", {{L"callback", L"changed"}}));
  Faults(dir.path(), L"KQAccount", "SetLoginChangeEvent\r\n");
  FreeBridges();
  Faults(dir.path(), L"KQAccount", "");
  EXPECT_THAT(Journal(), Not(Contains("SetLoginChangeEvent|cleared")));
  auto signIn = [] {
    binders::kqaccount::IKQAUser* user = nullptr;
    binders::KQAccountService()->UserFromJson(kUser.c_str(), &user);
    ASSERT_TRUE(user);
    binders::AccountLoginManager()->SetCurrentUser(user);
    user->Release();
  };
  std::thread other(signIn);
  other.join();
  signIn();
  const std::string stale =
      "TKQAccountMeths.LoginUserChanged: the page object it was registered for is gone";
  const std::vector<std::string> lines = BoundaryLines();
  EXPECT_THAT(lines, Contains(bridges_test::Violation("KQAccount.SetLoginChangeEvent")));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), stale), 2);
  EXPECT_TRUE(page.CallsOf(L"changed").empty());

  ASSERT_TRUE(page.Bool(L"KQAccountOnLoginUserChanged", {{L"callback", L"again"}}));
  EXPECT_TRUE(page.Bool(L"KQAccountSetLoginedUser", {{L"data", L"null"}}));
  EXPECT_EQ(page.CallsOf(L"again").size(), 1u);
}

}  // namespace

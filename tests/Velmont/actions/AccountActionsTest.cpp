// The actions of app and sys against the account module double.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "Text/JsonMembers.h"
#include "Velmont/support/ActionsFixture.h"
#include "Win/Ansi.h"
#include "crypto/AesString.h"
#include "crypto/KeyTexts.h"
#include "framework/Corvane.h"
#include "logic/AppKeyRules.h"
#include "startup/StartupTimes.h"

namespace {

using velmont_test::ActionsFixture;

std::string A(const wchar_t* text) { return win::WideToAnsi(text); }

TEST(AccountActions, LoginAnswers) {
  ActionsFixture f;
  const struct {
    std::vector<std::string> args;
    std::string answer;
  } cases[] = {
      {{}, A(L"{\"Logined\":false,\"Msg\":\"需要用户名及密码!\"}")},
      {{R"({"loginName":"alice"})"}, A(L"{\"Logined\":false,\"Msg\":\"用户名及密码不能为空!\"}")},
      {{R"({"loginName":"alice","password":"wrong"})"},
       A(L"{\"Logined\":false,\"Msg\":\"登录失败：用户名或密码错误\"}")},
      {{R"({"loginName":"alice","password":"pw-1"})"},
       A(L"{\"Logined\":true,\"Msg\":\"登录成功\"}")},
  };
  for (const auto& c : cases) EXPECT_EQ(f.Sync("app.login", c.args), c.answer);
  EXPECT_EQ(f.Sync("app.GetUserToken"), win::WideToAnsi(f.token));
  EXPECT_EQ(f.Sync("app.logout"), A(L"{\"Logined\":false,\"Msg\":\"注销成功\"}"));
  EXPECT_EQ(f.Sync("app.userinfor"), A(L"{\"Logined\":false,\"Msg\":\"当前尚未登录！\"}"));
}

// The user handed over is taken only for the account signed in (or when nobody is), and pages
// are told through UserLoginNotify.
TEST(AccountActions, UpdateLoginUserKeepsToTheSignedInAccount) {
  ActionsFixture f;
  ASSERT_NE(f.Sync("app.login", {R"({"loginName":"alice","password":"pw-1"})"}).find("true"),
            std::string::npos);
  EXPECT_EQ(f.Sync("app.UpdateLoginUser", {R"({"token":"t-b","loginInfo":{"accountId":"B2"}})"}),
            "false");
  EXPECT_EQ(f.Sync("app.UpdateLoginUser", {R"({"token":"t-a2","loginInfo":{"accountId":"A1"}})"}),
            "true");
  EXPECT_EQ(f.Sync("app.UpdateLoginUser", {R"({"token":"x"})"}), "false");  // no loginInfo
  const auto deliveries = f.WaitForDeliveries(1);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].function, "UserLoginNotify");
  ASSERT_EQ(deliveries[0].args.size(), 1u);
  const auto user = text::ParseJsonText(win::AnsiToWide(deliveries[0].args[0]));
  ASSERT_TRUE(user);
  EXPECT_EQ((*user)["token"], "t-a2");
  EXPECT_THAT(f.folder.Journal(L"KQAccount"), ::testing::Contains("UserFromJson|A1"));
  EXPECT_THAT(f.folder.Journal(L"KQAccount"),
              ::testing::Not(::testing::Contains("UserFromJson|B2")));
}

// Pages get the token; the day log never shows it (nor the password).
TEST(AccountActions, TokensAndPasswordsStayOutOfTheLog) {
  ActionsFixture f;
  f.Sync("app.login", {R"({"loginName":"alice","password":"pw-1"})"});
  EXPECT_NE(f.Sync("app.userinfor").find(win::WideToAnsi(f.token)), std::string::npos);
  f.Sync("msg.GetMessage", {"notice", "5", "0"});  // configures the message center with it
  const std::string logs = velmont_test::FrameworkDayLogs();
  EXPECT_NE(logs.find("userinfor Result="), std::string::npos);  // the lines were written
  EXPECT_EQ(logs.find(win::WideToAnsi(f.token)), std::string::npos);
  EXPECT_EQ(logs.find("pw-1"), std::string::npos);
}

TEST(AccountActions, EnvironmentValuesAndSignedHeader) {
  ActionsFixture f;
  auto& corvane = velmont::framework::Corvane();
  corvane.SetControlParams("StaticConfig", "EnviParams", "areaCode", "1301");
  corvane.SetControlParams("DyncConfig", "DyncParams", "ProductCode", "P-7");
  corvane.SetControlParams(
      "DyncConfig", "DyncParams", "ProductKey",
      crypto::AesEncryptString("secret-key", crypto::keys::kContextAesKey, 0, 0));
  EXPECT_EQ(f.Sync("app.areaCode"), "13010000");
  const auto header = text::ParseJsonText(win::AnsiToWide(f.Sync("app.header")));
  ASSERT_TRUE(header);
  const std::string stamp = (*header)["timestamp"];
  EXPECT_EQ((*header)["appId"], "P-7");
  EXPECT_EQ((*header)["appkey"], velmont::logic::Sha1HexOfThree("P-7", "secret-key", stamp));
  // The account module was set up with the product key and the service address.
  EXPECT_THAT(f.folder.Journal(L"KQAccount"),
              ::testing::Contains(::testing::StartsWith("Initialize|P-7|secret-key|")));
}

TEST(SysActions, EncryptionStatusAndHelpFlag) {
  ActionsFixture f;
  const std::string cipher = f.Sync("sys.Enc", {"plain text"});
  EXPECT_EQ(f.Sync("sys.Dec", {cipher}), "plain text");
  EXPECT_EQ(f.Sync("sys.Dec", {"not hex"}), "");
  EXPECT_EQ(f.Sync("sys.Dec", {"0A00000000000000"
                               "00112233"}),
            "");  // body not 16-byte blocks
  EXPECT_EQ(f.Sync("sys.Enc"), "");
  EXPECT_EQ(crypto::AesDecryptString(f.Sync("app.EncA", {"abc"}), crypto::keys::kEncAAesKey, 1, 0),
            "abc");

  EXPECT_EQ(f.Sync("sys.Status", {"loadtime"}), "0");  // before the first document complete
  velmont::startup::StartupTimes().LoadTime = 1234;
  EXPECT_EQ(f.Sync("sys.Status", {"loadtime"}), "1234");
  EXPECT_EQ(f.Sync("sys.Status", {"other"}), "0");
  EXPECT_EQ(f.Sync("sys.test"), A(L"这是Test的返回值"));

  f.context->SetStartFlags(false, true);
  EXPECT_EQ(f.Sync("app.isNeedHelp"), "true");
  EXPECT_EQ(f.Sync("app.isNeedHelp"), "");
}

}  // namespace

// The actions of app and sys against the account module double.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>

#include "Text/JsonMembers.h"
#include "Velmont/support/ActionsFixture.h"
#include "Win/Ansi.h"
#include "Win/GuardedCall.h"
#include "crypto/AesString.h"
#include "crypto/Base64.h"
#include "crypto/Des.h"
#include "crypto/KeyTexts.h"
#include "framework/Corvane.h"
#include "framework/StartupTimes.h"
#include "logic/AppKeyRules.h"

namespace {

using velmont_test::ActionsFixture;

std::string A(const wchar_t* text) { return win::WideToAnsi(text); }

// The text of an encrypted URL parameter: "%XX" escapes undone, Base64 decoded, DES (ECB, URL
// key) decrypted and its PKCS#5 padding dropped; "" when any step fails.
std::string DecryptUrlParam(const std::string& escaped) {
  std::string base64;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '%' && i + 2 < escaped.size()) {
      base64 += char(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      base64 += escaped[i];
    }
  }
  std::string bytes = crypto::Base64DecodeString(base64);
  if (bytes.empty() || bytes.size() % crypto::Des::kBlockSize) return {};
  std::uint8_t key[8] = {};
  std::memcpy(key, crypto::keys::kUrlDesKey, 8);
  auto* data = reinterpret_cast<std::uint8_t*>(bytes.data());
  crypto::Des(key).DecryptEcb(data, data, bytes.size() / crypto::Des::kBlockSize);
  const size_t pad = std::uint8_t(bytes.back());
  if (pad < 1 || pad > 8) return {};
  bytes.resize(bytes.size() - pad);
  return bytes;
}

bool OnlyUrlSafe(const std::string& text) {
  return text.find_first_not_of(
             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
             "-._%") == std::string::npos;
}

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

// A user handed over as the account module's JSON becomes the signed-in user; refreshing asks
// the module and answers the user's JSON, and only while somebody is signed in.
TEST(AccountActions, UserSetFromItsJsonAndRefreshed) {
  ActionsFixture f;
  EXPECT_EQ(f.Sync("app.RefreshUser"), "");
  EXPECT_EQ(f.Sync("app.SetLoginUser"), A(L"{\"Logined\":false,\"Msg\":\"参数错误!\"}"));
  EXPECT_EQ(f.Sync("app.SetLoginUser", {"not a user"}),
            A(L"{\"Logined\":false,\"Msg\":\"登录失败\"}"));
  EXPECT_EQ(f.Sync("app.SetLoginUser",
                   {R"({"loginName":"alice","token":"t-set","loginInfo":{"accountId":"A1"}})"}),
            A(L"{\"Logined\":true,\"Msg\":\"登录成功\"}"));
  const std::string user = f.Sync("app.userinfor");
  EXPECT_NE(user.find("\"token\":\"t-set\""), std::string::npos) << user;
  EXPECT_EQ(f.Sync("app.RefreshUser"), user);
  EXPECT_THAT(f.folder.Journal(L"KQAccount"), ::testing::Contains("Refresh|A1"));
}

// The folder of the account module the process bound (the first test's double stays bound).
std::wstring BoundAccountFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(::GetModuleHandleW(L"KQAccount.dll"), path, MAX_PATH);
  const std::wstring file(path, n);
  return file.substr(0, file.find_last_of(L'\\') + 1);
}

// A fault inside the account module ends only the call into it, logged: a sign-in answers it as
// a failed sign-in, a hand-over as not taken, a refresh leaves the user as it is, a sign-out is
// no success, and the setup goes on. The module works again afterwards.
TEST(AccountActions, AFaultOfTheModuleEndsOnlyThatCall) {
  ActionsFixture f;
  const std::wstring module = BoundAccountFolder();
  testing_support::BoundaryLines boundary;
  const std::string alice = R"({"loginName":"alice","password":"pw-1"})";
  const std::string handOver =
      R"({"loginName":"alice","token":"t-h","loginInfo":{"accountId":"A1"}})";
  auto faults = [&](const std::string& names) {
    ASSERT_TRUE(testing_support::ScriptFaults(module, L"KQAccount", names));
  };

  for (const char* call : {"SetAppId\r\n", "Initialize\r\n"}) {
    faults(call);
    f.Call("app.InitEnvironment", 0, nullptr, {});
  }
  faults("SignIn\r\n");
  EXPECT_EQ(f.Sync("app.login", {alice}), A(L"{\"Logined\":false,\"Msg\":\"登录失败：") +
                                              testing_support::FaultText("KQAccount.SignIn") +
                                              "\"}");
  faults("UserFromJson\r\n");
  EXPECT_EQ(f.Sync("app.SetLoginUser", {handOver}), A(L"{\"Logined\":false,\"Msg\":\"登录失败\"}"));
  faults("SetCurrentUser\r\n");
  EXPECT_EQ(f.Sync("app.UpdateLoginUser", {handOver}), "false");
  EXPECT_EQ(f.Sync("app.login", {alice}),
            A(L"{\"Logined\":false,\"Msg\":\"登录失败：") +
                testing_support::FaultText("KQAccount.SetCurrentUser") + "\"}");

  faults("");
  ASSERT_NE(f.Sync("app.login", {alice}).find("true"), std::string::npos);
  const std::string user = f.Sync("app.userinfor");
  faults("Refresh\r\n");
  EXPECT_EQ(f.Sync("app.RefreshUser"), user);
  faults("SetCurrentUser\r\n");
  EXPECT_THROW(f.Sync("app.logout"), win::OutsideCallError);
  faults("");
  EXPECT_EQ(f.Sync("app.userinfor"), user);  // still signed in

  EXPECT_EQ(boundary.Lines(),
            (std::vector<std::string>{testing_support::FaultText("KQAccount.SetAppId"),
                                      testing_support::FaultText("KQAccount.Initialize"),
                                      testing_support::FaultText("KQAccount.SignIn"),
                                      testing_support::FaultText("KQAccount.UserFromJson"),
                                      testing_support::FaultText("KQAccount.SetCurrentUser"),
                                      testing_support::FaultText("KQAccount.SetCurrentUser"),
                                      testing_support::FaultText("KQAccount.Refresh"),
                                      testing_support::FaultText("KQAccount.SetCurrentUser")}));
  EXPECT_NE(
      velmont_test::FrameworkDayLogs().find(win::WideToAnsi(L"TAccountSvr.InitEnvironment 异常：") +
                                            testing_support::FaultText("KQAccount.SetAppId")),
      std::string::npos);
}

// The tax-calendar URL is the configured host and the client's JSON, DES-encrypted, Base64 and
// escaped; app.EncUrl escapes a text's cipher the same way. Both decrypt to their texts.
TEST(AccountActions, EncryptedUrlsDecryptToTheirTexts) {
  ActionsFixture f;
  auto& corvane = velmont::framework::Corvane();
  const std::string host = "https://tax.example/client.php?vesk=";
  corvane.SetControlParams("StaticConfig", "EnviParams", "areaCode", "1301");
  corvane.SetControlParams("DyncConfig", "DyncParams", "TaxCalendarHost", host);
  const std::string url = f.Sync("app.TaxCalendarURL");
  ASSERT_EQ(url.rfind(host, 0), 0u) << url;
  EXPECT_TRUE(OnlyUrlSafe(url.substr(host.size()))) << url;
  EXPECT_EQ(DecryptUrlParam(url.substr(host.size())),
            R"({"nsrsbh":"","name":"","position":"","phone":"","email":"","yhtz":"",)"
            R"("business":"","areaCode":"1301","yhlx":"0","taxType":"001","ywlx":"008"})");

  const std::string plain = A(L"a b/税+=");
  const std::string cipher = f.Sync("app.EncUrl", {plain});
  EXPECT_TRUE(OnlyUrlSafe(cipher)) << cipher;
  EXPECT_EQ(DecryptUrlParam(cipher), plain);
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
  velmont::framework::StartupTimes().LoadTime = 1234;
  EXPECT_EQ(f.Sync("sys.Status", {"loadtime"}), "1234");
  EXPECT_EQ(f.Sync("sys.Status", {"other"}), "0");
  EXPECT_EQ(f.Sync("sys.test"), A(L"这是Test的返回值"));

  f.context->SetStartFlags(false, true);
  EXPECT_EQ(f.Sync("app.isNeedHelp"), "true");
  EXPECT_EQ(f.Sync("app.isNeedHelp"), "");
}

}  // namespace

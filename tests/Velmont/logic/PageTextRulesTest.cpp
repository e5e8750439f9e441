// Texts the main program builds for pages and logs, and the checks of what it receives.
#include <gtest/gtest.h>

#include "logic/ActionNameRules.h"
#include "logic/AppKeyRules.h"
#include "logic/LoginHandOverRules.h"
#include "logic/MessageFilterRules.h"
#include "logic/ResultJsonRules.h"
#include "logic/SecretRules.h"
#include "logic/TaxpayerRules.h"
#include "logic/UrlRules.h"

namespace {

using namespace velmont::logic;

// Feeds literal texts to the rule functions and compares the answers exactly, down to blanks,
// member order and letter case. Larger groups of cases sit in local tables that a loop runs
// through, with part of the case streamed into the failure message. The functions get their input
// as arguments, so the tests share no state and need no order.
TEST(PageTextRules, LoginHandOverAnswers) {
  const struct {
    const wchar_t* text;
    LoginHandOverCheck expected;
  } cases[] = {
      {LR"({"token":"t","loginInfo":{"accountId":"A1"}})", kLoginTextOk},
      {LR"({"token":"t","loginInfo":{"accountId":""}})", kLoginNoAccountId},
      {LR"({"token":"t","loginInfo":"x"})", kLoginNoAccountId},
      {LR"({"token":"t"})", kLoginNoLoginInfo},
      {LR"({"token":"","loginInfo":{"accountId":"A1"}})", kLoginNoToken},
      {LR"({"loginInfo":{"accountId":"A1"}})", kLoginNoToken},
      {LR"(["token"])", kLoginNotJsonObject},
      {L"not json", kLoginNotJsonObject},
  };
  // The message carries only the expected code. Two rows share each of kLoginNoAccountId,
  // kLoginNoToken and kLoginNotJsonObject, so for these it narrows a failure to a pair.
  for (const auto& c : cases) EXPECT_EQ(CheckLoginHandOver(c.text), c.expected) << int(c.expected);
}

TEST(PageTextRules, ActionNamesAndLibraryNames) {
  const auto a = SplitActionName(" app . appId ");
  // Stops the test on an empty optional, which the next lines would dereference.
  ASSERT_TRUE(a);
  EXPECT_EQ(a->nameSpace, "app");
  EXPECT_EQ(a->method, "appId");
  EXPECT_EQ(SplitActionName("sys.Enc.x")->method, "Enc.x");  // split at the first dot
  // " . " has its dot, but both parts are empty once trimmed, so it is refused like "app." and
  // ".x".
  for (const char* bad : {"appId", ".x", "app.", " . "}) EXPECT_FALSE(SplitActionName(bad)) << bad;

  EXPECT_TRUE(IsPlainLibraryName("sys"));
  EXPECT_TRUE(IsPlainLibraryName("My_Lib2"));
  // Drives, separators, blanks and even a single dot are refused, so a name with an extension such
  // as "a.b" does not pass.
  for (const char* bad : {"", "C:\\evil", "\\\\server\\share\\x", "..\\x", "a b", "x/y", "a.b"}) {
    EXPECT_FALSE(IsPlainLibraryName(bad)) << bad;
  }
}

TEST(PageTextRules, UrlEscapeAndTaxCalendarJson) {
  // The character U+4E2D becomes one four-digit escape of its UTF-16 unit, not the three escapes
  // of its UTF-8 bytes; "~" is escaped too.
  EXPECT_EQ(UrlEscape(L"a b-._~/+中", false), "a%20b-._%7E%2F%2B%4E2D");
  EXPECT_EQ(UrlEscape(L"a b", true), "a+b");
  // Only the first four digits of the area code are used: 13010000 gives "1301".
  EXPECT_EQ(BuildTaxCalendarJson(L"008", L"13010000"),
            LR"({"nsrsbh":"","name":"","position":"","phone":"","email":"","yhtz":"",)"
            LR"("business":"","areaCode":"1301","yhlx":"0","taxType":"001","ywlx":"008"})");
}

TEST(PageTextRules, AppKeyJsonHasItsExactSpacing) {
  EXPECT_EQ(AppKeyJson("1700000000000", "ABC", "P1"),
            R"({"timeStamp": "1700000000000", "appKey":"ABC", "ProductCode":"P1"})");
  // SHA-1 of "abc" split over the three parts.
  EXPECT_EQ(Sha1HexOfThree("a", "b", "c"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(PageTextRules, MessageFilter) {
  const struct {
    const wchar_t *type, *discard, *expire;
    bool keep;
  } cases[] = {
      {L"000000_zytz", L"", L"", true},
      {L"000000_ZYTZ", L"TRUE", L"", false},
      {L"xctp", L"", L"", true},
      {L"xctp", L"true", L"2999-01-01 00:00:00", false},
      {L"xctp", L"", L"2024-05-01 10:00:00", true},  // equal to now: kept
      {L"xctp", L"", L"2024-05-01 09:59:59", false},
      {L"XMS.CANCEL", L"", L"", false},
      {L"other", L"true", L"", true},
  };
  // The lambda plays the message's member lookup. The time of comparison is passed in as fixed
  // text, so the expiry rows do not depend on the clock.
  for (const auto& c : cases) {
    auto member = [&](const wchar_t* name) -> std::wstring {
      const std::wstring n = name;
      return n == L"bizType" ? c.type : n == L"isDiscard" ? c.discard : c.expire;
    };
    EXPECT_EQ(KeepMessage(member, L"2024-05-01 10:00:00"), c.keep) << c.type << " " << c.expire;
  }
}

TEST(PageTextRules, SecretsNeverShowInClear) {
  const std::wstring redacted = RedactJsonSecrets(
      LR"({"token":"tok-123","loginInfo":{"accountId":"A1","password":"pw","accessToken":7}})");
  EXPECT_EQ(redacted.find(L"tok-123"), std::wstring::npos);
  EXPECT_EQ(redacted.find(L"\"pw\""), std::wstring::npos);
  // The mask keeps the length of the value: "tok-123" has 7 characters.
  EXPECT_NE(redacted.find(L"\"token\":\"***(7)\""), std::wstring::npos);
  EXPECT_NE(redacted.find(L"\"accountId\":\"A1\""), std::wstring::npos);  // the rest stays
  // A text that is not JSON has no members to pick from, so all of it is replaced by its length.
  EXPECT_EQ(RedactJsonSecrets(L"token=abc"), L"<text of 9 characters>");
  EXPECT_EQ(MaskSecret(L""), L"");
}

TEST(PageTextRules, NameValueJson) {
  EXPECT_EQ(JsonFromNameValues({L"a", L"b"}, {text::JsParam(std::int64_t(1)), text::JsParam(true)}),
            LR"({"a":1,"b":true})");
  // Two names against three values: a count that does not match gives an empty text, not a
  // shortened object.
  EXPECT_EQ(JsonFromNameValues({L"a", L"b"}, {text::JsParam(std::int64_t(1)), text::JsParam(true),
                                              text::JsParam(2.5)}),
            L"");
  EXPECT_EQ(LoginAnswer(false, L"注销成功"), L"{\"Logined\":false,\"Msg\":\"注销成功\"}");
}

TEST(PageTextRules, TaxpayerFile) {
  EXPECT_TRUE(TaxpayerFileNamesATaxpayer(LR"({"taxpayers":[{"nsrsbh":" 9113 "}]})"));
  EXPECT_FALSE(TaxpayerFileNamesATaxpayer(LR"({"taxpayers":[{"nsrsbh":"  "}]})"));
  EXPECT_FALSE(TaxpayerFileNamesATaxpayer(LR"({"taxpayers":[]})"));
  EXPECT_FALSE(TaxpayerFileNamesATaxpayer(LR"({"taxpayers":{}})"));
  EXPECT_FALSE(TaxpayerFileNamesATaxpayer(L""));
}

}  // namespace

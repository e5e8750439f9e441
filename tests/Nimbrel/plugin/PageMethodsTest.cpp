// Page methods with logic of their own and the callback holders, through the exports and the
// test host's page calls (each Call shows as the script text the host runs).
#include <gtest/gtest.h>

#include <windows.h>

#include "OsTools/OleVariant.h"
#include "Text/Utf.h"
#include "crypto/AesString.h"
#include "crypto/KeyTexts.h"
#include "methods/CallbackHolders.h"
#include "pluginhost/TestHost.h"

using namespace pluginhost;

extern "C" {
WebBool STDMETHODCALLTYPE NativeLoadResource(IWebContext*, IWebRequest*, IWebResponse*, WebBool*);
WebBool STDMETHODCALLTYPE NativeResourceRequire(IWebContext*, IWebRequest*, IWebResponse*);
}

namespace {

using Headers = std::vector<std::pair<std::wstring, std::wstring>>;

class PageMethods : public ::testing::Test {
 protected:
  // The context is handed the hop's address, so the hop has to be declared first and destroyed
  // last.
  MainThreadHop hop;
  ComRef<TestContext> context = win::MakeComObject<TestContext>(&hop, nullptr);
  Answer Call(const std::wstring& method, Headers headers = {}) {
    return Serve({&NativeLoadResource, &NativeResourceRequire}, context.Get(), method, L"methods",
                 std::move(headers));
  }
  // Calls a holder the way operations and workers do (through its dispatch object).
  void Invoke(const nimbrel::ostools::OleVariant& holder,
              std::initializer_list<nimbrel::ostools::OleVariant> values) {
    // The callback's return value is dropped; tests look at the script that the context recorded.
    nimbrel::ostools::OleVariant result;
    nimbrel::ostools::CallJsFunction(holder.get(), values, result);
  }
  // Gives the latest script, or an empty text when none has run. An older script stays in place
  // when a call runs nothing, so tests for silence compare the number of scripts instead.
  std::wstring LastScript() {
    auto scripts = context->Scripts();
    return scripts.empty() ? L"" : scripts.back();
  }
};

// encodeURIComponent of ASCII text with '%' and '&' (what the client sends).
std::wstring Encoded(const std::wstring& text) {
  // The percent sign must be escaped so that sequences already in the text survive the decoding of
  // the header: %E4 is sent as %25E4 and reaches the method as %E4 again.
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'%')
      out += L"%25";
    else if (c == L'&')
      out += L"%26";
    else
      out += c;
  }
  return out;
}

}  // namespace

TEST_F(PageMethods, AOneValueCallbackRunsOnlyCheckedJsonAsScript) {
  struct Case {
    nimbrel::ostools::OleVariant value;
    const wchar_t* script;
  };
  // Text that parses as JSON is written out again, which drops the spaces; other text becomes a
  // quoted string with its single quotes escaped. The case "[1,2]);alert(1);([" shows why:
  // inserted as it is, it would close the call and run what follows as code.
  const Case cases[] = {
      {L"{\"a\":1}", L"f({\"a\":1})"},
      // Re-written by the JSON writer, not passed through.
      {L"{ \"a\" : [1, true, null] , \"b\":\"x\\\"y\" }",
       L"f({\"a\":[1,true,null],\"b\":\"x\\\"y\"})"},
      {L"[1,2]", L"f([1,2])"},
      {L"42", L"f(42)"},
      {42, L"f(42)"},
      // Texts that are no JSON go quoted, whatever they look like.
      {L"{\"a\": alert(1)}", L"f('{\"a\": alert(1)}')"},
      {L"{a:1}", L"f('{a:1}')"},
      {L"[1,2]);alert(1);([", L"f('[1,2]);alert(1);([')"},
      {L"abc", L"f('abc')"},
      {L"it's", L"f('it\\'s')"},
      {L"", L"f('')"},
  };
  // The last argument picks the number of values the holder takes, false for one and true for two.
  // The name appears twice in the script, as the check on window and as the call, so a page
  // lacking the function gets no error.
  const auto holder = nimbrel::methods::CallbackVariant(context.Get(), L"f", false);
  for (const Case& c : cases) {
    Invoke(holder, {c.value});
    EXPECT_EQ(LastScript(), std::wstring(L"if (window[\"f\"]) ") + c.script + L";")
        << c.value.ToText();
  }
}

TEST_F(PageMethods, ATwoValueCallbackPassesABooleanOrTextThenCheckedJsonOrText) {
  struct Case {
    nimbrel::ostools::OleVariant first, second;
    const wchar_t* script;
  };
  // The second value is stricter than in the holder for one value: "5" is valid JSON yet goes out
  // quoted, while "42" went out bare there. Objects and arrays are passed as JSON. A Boolean first
  // value stays a Boolean, and a text is quoted.
  const Case cases[] = {
      {true, L"abc", L"g(true,'abc')"},
      {L"x", L"[1,2]", L"g('x',[1,2])"},
      {L"x", L"{\"a\":1}", L"g('x',{\"a\":1})"},
      {L"x", L"{bad}", L"g('x','{bad}')"},
      {L"x", L"5", L"g('x','5')"},
      {L"x", L"", L"g('x','')"},
  };
  const auto holder = nimbrel::methods::CallbackVariant(context.Get(), L"g", true);
  for (const Case& c : cases) {
    Invoke(holder, {c.first, c.second});
    EXPECT_EQ(LastScript(), std::wstring(L"if (window[\"g\"]) ") + c.script + L";");
  }
}

TEST_F(PageMethods, CallbacksNamingNoFunctionCallNothing) {
  // The words null and undefined are what a page's missing callback looks like once turned into
  // text, so they count as no name, just like the empty text.
  for (const wchar_t* none : {L"", L"null", L"undefined"}) {
    Invoke(nimbrel::methods::CallbackVariant(context.Get(), none, false), {L"1"});
    Invoke(nimbrel::methods::CallbackVariant(context.Get(), none, true), {L"1", L"2"});
    // The lasting variant yields an empty VARIANT here, which code receiving it can test for
    // before it keeps it.
    EXPECT_EQ(nimbrel::methods::LastingCallbackVariant(context.Get(), none, false).type(),
              VT_EMPTY);
  }
  EXPECT_TRUE(context->Scripts().empty());
}

TEST_F(PageMethods, FileDialogsOfTheHostReportTheChosenPathsAsAnArray) {
  auto open = Call(L"RunFileDialog", {{L"type", L"open"},
                                      {L"title", L"T"},
                                      {L"defaultFileName", L"a.txt"},
                                      {L"acceptTypes", L".txt;.csv"},
                                      {L"callback", L"cb"}});
  EXPECT_EQ(open.body, "true");
  EXPECT_EQ(context->dialogKind, L"open");
  EXPECT_EQ(context->dialogAcceptTypes, L".txt;.csv");
  ASSERT_TRUE(context->dialogCallback);
  // The host joins several paths with ";;", and the page gets them as a JSON array, in which each
  // backslash is doubled. The test plays the host by calling the stored callback itself.
  web::Bstr paths(L"C:\\a.txt;;C:\\b.txt");
  context->dialogCallback->OnFileDialogDismissed(paths.get());
  EXPECT_EQ(LastScript(), L"if (window[\"cb\"]) cb([\"C:\\\\a.txt\",\"C:\\\\b.txt\"]);");
  // Null stands for a cancelled dialog and gives an empty array, so the page's function hears of
  // it too. The callback still works after its first use.
  context->dialogCallback->OnFileDialogDismissed(nullptr);  // cancelled
  EXPECT_EQ(LastScript(), L"if (window[\"cb\"]) cb([]);");

  // The kind reaches the host unchanged, so openm and save have to arrive under the names the page
  // used.
  for (const wchar_t* kind : {L"openm", L"save"}) {
    EXPECT_EQ(
        Call(L"RunFileDialog", {{L"type", kind}, {L"acceptTypes", L".txt"}, {L"callback", L"cb"}})
            .body,
        "true");
    EXPECT_EQ(context->dialogKind, kind);
  }

  // The host offers no folder dialog: the page is told True, and its callback never comes.
  context->dialogCallback.Reset();
  EXPECT_EQ(Call(L"RunFileDialog", {{L"type", L"openfolder"}, {L"callback", L"cb"}}).body, "true");
  EXPECT_EQ(context->dialogKind, L"openfolder");
  EXPECT_FALSE(context->dialogCallback);

  // The dialog type is compared with regard to letter case, so "Open" is refused and the message
  // repeats it as sent.
  const Answer refused = Call(L"RunFileDialog", {{L"type", L"Open"}, {L"callback", L"cb"}});
  EXPECT_EQ(refused.status, 500);
  EXPECT_EQ(refused.statusText, L"server error: 不支持的类型:Open!");
}

TEST_F(PageMethods, AnEncryptedScriptRunsForItsCallback) {
  // Key, pad length and key size must be those the handler decrypts with, or the script would not
  // come out readable. The result is widened because header values are wide text.
  auto encrypted = [](const std::string& plain) {
    return text::Utf8ToWide(crypto::AesEncryptString(plain, crypto::keys::kScriptAesKey,
                                                     crypto::kAesPadLength, crypto::kAes128));
  };
  const std::wstring script = encrypted("  function () {\treturn '\xE4\xB8\xAD';\r\n}  ");
  EXPECT_EQ(Call(L"EvalEncryptScript", {{L"encryptScript", script}, {L"onDone", L"done"}}).body,
            "true");
  // The outer spaces are gone, and the tab and the line break each show as one space. The function
  // text is wrapped in parentheses and called at once, so the callback receives its result, not
  // the function.
  EXPECT_EQ(LastScript(), L"if (window[\"done\"]) done((function () { return '中'; })());");

  // Counted beforehand because LastScript would still return the script above. An empty callback
  // name answers true and a blank script false, and neither runs anything; text that cannot be
  // decrypted gives a 500.
  const size_t before = context->Scripts().size();
  EXPECT_EQ(Call(L"EvalEncryptScript", {{L"encryptScript", script}, {L"onDone", L""}}).body,
            "true");
  EXPECT_EQ(
      Call(L"EvalEncryptScript", {{L"encryptScript", encrypted(" ")}, {L"onDone", L"done"}}).body,
      "false");
  EXPECT_EQ(context->Scripts().size(), before) << "nothing runs without a callback or a script";
  EXPECT_EQ(Call(L"EvalEncryptScript", {{L"encryptScript", L"zz"}, {L"onDone", L"done"}}).status,
            500);
}

TEST_F(PageMethods, UrlParametersComeAsAnObjectOfDecodedTexts) {
  // The value of b is decoded twice, first as a header and then as a query parameter, hence the
  // extra encoding. The name c has no equals sign and comes back with an empty text.
  const Answer a = Call(L"GetUrlParams", {{L"url", Encoded(L"http://h/p?a=1&b=%E4%B8%AD&c")}});
  EXPECT_EQ(a.mimeType, L"application/json");
  EXPECT_EQ(a.body, "{\"a\":\"1\",\"b\":\"\xE4\xB8\xAD\",\"c\":\"\"}");
  EXPECT_EQ(Call(L"GetUrlParams", {{L"url", Encoded(L"x=1&y=2")}}).body,
            "{\"x\":\"1\",\"y\":\"2\"}")
      << "without \"?\" the whole text is the query";
}

TEST_F(PageMethods, SettingsAndTheMemoryStoreAnswerThroughTheirHandlers) {
  Call(L"SetAreaCode", {{L"value", L"3301"}});
  EXPECT_EQ(Call(L"GetAreaCode").body, "330100");
  // Sent without percent-encoding, which works because the text contains no percent sign. It comes
  // back exactly as stored.
  const std::wstring value = L"{\"type\":\"string\",\"value\":\"v\"}";
  EXPECT_EQ(Call(L"SetMemStore", {{L"path", L"a.b"}, {L"value", value}}).body, "true");
  EXPECT_EQ(Call(L"GetMemStore", {{L"path", L"a.b"}}).body, text::WideToUtf8(value));
  // A path never set still answers with an object whose type is "undefined", so the page can parse
  // the body in either case. An empty path is refused with false.
  EXPECT_EQ(Call(L"GetMemStore", {{L"path", L"never"}}).body, "{ \"type\": \"undefined\" }");
  EXPECT_EQ(Call(L"SetMemStore", {{L"path", L""}, {L"value", value}}).body, "false");
}

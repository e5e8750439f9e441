// Command URLs of the tamberk scheme: which command a URL names and what it carries.
#include <gtest/gtest.h>

#include "bridge/TamberkUrl.h"

using namespace bridge;

// Runs the tamberk URL parsers on literal URLs, with no engine or window behind them.
// ParseTamberkUrl picks the command, and the command-specific parsers then take the same full URL
// and pull out its target, program or key. The text after the dll command goes through
// SplitDllItems, and IsRelativeLibraryName judges library names. Letter case matters for some
// commands only: REFRESH in capitals is found, OPEURL is not.
TEST(TamberkUrl, PrefixTestsIgnoreCaseAndPositionTestsDoNot) {
  struct Case {
    const wchar_t* url;
    TamberkCommand command;
  } cases[] = {
      {L"TAMBERK://REFRESH", TamberkCommand::Refresh},
      {L"tamberk://close", TamberkCommand::Close},
      {L"tamberk://Maximum", TamberkCommand::Max},
      {L"tamberk://Min", TamberkCommand::Min},
      {L"tamberk://MoveWindow", TamberkCommand::MoveWindow},
      {L"tamberk://NewMsgRecive?x", TamberkCommand::NewMsgRecive},
      {L"tamberk://OpeURL?zqUrl=x", TamberkCommand::OpeURL},
      {L"tamberk://OPEURL?zqUrl=x", TamberkCommand::None},
      {L"tamberk://openapp?x", TamberkCommand::None},
      {L"tamberk://SetParams/a?b", TamberkCommand::SetParams},
      {L"tamberk://dll/a/b", TamberkCommand::Dll},
      {L"tamberk://Other", TamberkCommand::None},
      {L"http://tamberk://Close", TamberkCommand::None},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTamberkUrl(c.url).command, c.command) << c.url;
  // The rest of a URL is cut to the limit, not refused: 2000 characters go in and kMaxTamberkRest
  // come out.
  EXPECT_EQ(ParseTamberkUrl(L"tamberk://DLL/" + std::wstring(2000, L'x')).rest.size(),
            kMaxTamberkRest);
}

TEST(TamberkUrl, CommandTexts) {
  // The target ends at the first semicolon, so "other=1;" is not part of it.
  EXPECT_EQ(OpeUrlTarget(L"tamberk://OpeURL?zqUrl=C:\\x.exe;other=1;"), L"C:\\x.exe");
  // The encoded blank %20 is what parts the program from its parameters; without one, as for
  // calc.exe below, the parameters are empty.
  const OpenAppCommand app = ParseOpenApp(L"tamberk://OpenApp?notepad.exe%20c:\\a.txt");
  EXPECT_EQ(app.program, L"notepad.exe");
  EXPECT_EQ(app.parameters, L"c:\\a.txt");
  EXPECT_EQ(ParseOpenApp(L"tamberk://OpenApp?calc.exe").parameters, L"");
  auto set = ParseSetParams(L"tamberk://SetParams/theme?dark");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->key, L"theme");
  EXPECT_EQ(set->value, L"dark");
  // Without a key nothing is written.
  for (const wchar_t* none : {L"tamberk://SetParams/theme", L"tamberk://SetParams/?x",
                              L"tamberk://SetParams?x", L"tamberk://SetParams"})
    EXPECT_FALSE(ParseSetParams(none)) << none;
}

TEST(TamberkUrl, LibraryItemsAndWhichLibraryNamesAreRelative) {
  EXPECT_EQ(SplitDllItems(L"my.dll/Run/a/b"),
            (std::vector<std::wstring>{L"my.dll", L"Run", L"a", L"b"}));
  // Blanks around an item go, quotes keep "a b" together while the blank after them starts a new
  // item, and the empty items of the trailing "//" are dropped.
  EXPECT_EQ(SplitDllItems(L" my.dll / Run /\"a b\" c//"),
            (std::vector<std::wstring>{L"my.dll", L"Run", L"a b", L"c"}));
  for (const wchar_t* ok : {L"my.dll", L"sub\\my.dll", L"a.b.dll"})
    EXPECT_TRUE(IsRelativeLibraryName(ok)) << ok;
  // Two dots are refused even inside a name (a..dll), and so is a colon anywhere, which covers
  // drive-relative C:x.dll and stream names.
  for (const wchar_t* bad :
       {L"", L"..\\x.dll", L"sub\\..\\..\\x.dll", L"C:\\Windows\\x.dll", L"C:x.dll",
        L"\\\\server\\share\\x.dll", L"\\x.dll", L"my.dll:stream", L"..", L"a..dll"})
    EXPECT_FALSE(IsRelativeLibraryName(bad)) << bad;
}

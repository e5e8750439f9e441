/*
 * Feeds the start-up parameter rules hand-written argument lists and in-memory INI values, then
 * checks the resulting record field by field. The rules change one TControlParams in place, so
 * each test builds fresh records, applies a step and reads the fields it should have touched. What
 * an earlier step would have left behind is imitated by setting fields first. INI values reach the
 * rules through a reader callback, so no file is involved.
 */
#include <gtest/gtest.h>

#include <map>

#include "rules/StartupParams.h"

namespace {

using Args = std::vector<std::wstring>;

// The returned reader holds its own copy of the map and stays valid after the argument is gone.
// Keys are matched exactly, case included, so a test must spell them as ApplyProgramIni asks for
// them; a missing key gives back the caller's default.
rules::IniReader IniOf(std::map<std::wstring, std::wstring> values) {
  return [values](std::wstring_view key, std::wstring_view def) {
    const auto it = values.find(std::wstring(key));
    return it == values.end() ? std::wstring(def) : it->second;
  };
}

}  // namespace

TEST(StartupParams, CommandLineSplitsLikeTheHostRuntime) {
  // The two blanks after IE separate only once and give no empty argument. Quotes are dropped,
  // backslashes stay, and "%20" is left alone because unescaping belongs to ApplyCommandLine.
  EXPECT_EQ(rules::SplitCommandLine(L"\"C:\\a b\\x.exe\" IE  page%20one.html \"Title=T;x=1\""),
            (Args{L"C:\\a b\\x.exe", L"IE", L"page%20one.html", L"Title=T;x=1"}));
  // A quote inside a word switches quoting on without ending the argument, so the blank between b
  // and c is kept and the pieces join.
  EXPECT_EQ(rules::SplitCommandLine(L"x.exe a\"b c\"d"), (Args{L"x.exe", L"ab cd"}));
  EXPECT_EQ(rules::SplitCommandLine(L"  "), Args{});
  // Both non-empty lists contain /prefetch:1; the --type= argument is what makes the first one a
  // sub-process.
  EXPECT_TRUE(rules::IsSubProcessArguments({L"--type=renderer", L"/prefetch:1"}));
  EXPECT_FALSE(rules::IsSubProcessArguments({L"/prefetch:1", L"x"}));
  EXPECT_FALSE(rules::IsSubProcessArguments({}));
}

TEST(StartupParams, TwoArgumentsSelectCoreAndPreStart) {
  // The first two rows differ in case: exactly "IE" turns gIsUseCef off and "ie" does not, while
  // "prerun" is matched in either spelling.
  struct Case {
    Args args;
    bool cef, preRun;
  } cases[] = {
      {{L"IE", L"prerun"}, false, true},
      {{L"ie", L"PreRun"}, true, true},
      {{L"CEF", L"x"}, true, false},
      {{L"IE"}, true, false},  // one argument is not this form
  };
  for (const auto& c : cases) {
    rules::TControlParams p;
    rules::ApplyTwoArgumentForm(p, c.args);
    EXPECT_EQ(p.gIsUseCef, c.cef);
    EXPECT_EQ(p.bIsPreRun, c.preRun);
  }
}

TEST(StartupParams, DefaultsKeepOnlyTheManifestText) {
  rules::TControlParams p;
  // Non-default values go in first, so a field that the reset missed would still show them.
  p.sMainFestContent = L"{}";
  p.surl = L"x";
  p.gIsUseCef = false;
  p.lstPopupMenus = {L"a=b"};
  rules::SetStartupDefaults(p);
  EXPECT_EQ(p.sMainFestContent, L"{}");
  EXPECT_EQ(p.surl, L"");
  EXPECT_TRUE(p.gIsUseCef);
  EXPECT_TRUE(p.lstPopupMenus.empty());
  EXPECT_EQ(p.aOpenMode, rules::OSInTAB);
  EXPECT_EQ(p.iRequestTimeOut, 3000u);
}

TEST(StartupParams, ProgramIniFillsItsKeysWithTheirDefaults) {
  rules::TControlParams p;
  rules::ApplyProgramIni(p, IniOf({{L"Core", L"1"},
                                   {L"url", L"http://a/"},
                                   {L"HidePageControl", L"5"},
                                   {L"OpenMode", L"x"},
                                   {L"HideHeadBar", L"0"},
                                   {L"Title", L"T"},
                                   {L"FrameCode", L"B02"}}));
  // Core has the opposite sense of the flag: "1" gives false, and the absent key's "0" gives true
  // below.
  EXPECT_FALSE(p.gIsUseCef);
  EXPECT_EQ(p.surl, L"http://a/");
  // A number other than 0 or 1 still counts as true, here 5.
  EXPECT_TRUE(p.FormParam.bHidePageControl);
  EXPECT_EQ(p.aOpenMode, 2);  // unreadable: the default
  EXPECT_FALSE(p.FormParam.bHideHeadBar);
  // The map names neither this setting nor the one for bNeedShow, so both show the result for an
  // absent key.
  EXPECT_TRUE(p.FormParam.bHideStatusBar);
  EXPECT_TRUE(p.bNeedShow);
  EXPECT_EQ(p.sGlobalTitle, L"T");
  EXPECT_EQ(p.gsFrameCode, L"B02");

  rules::TControlParams q;
  rules::ApplyProgramIni(q, IniOf({}));
  EXPECT_TRUE(q.gIsUseCef);  // Core defaults to "0"
}

TEST(StartupParams, ThreeArgumentsGiveCoreUrlAndWindowOptions) {
  rules::TControlParams p;
  p.FormParam.bHideHeadBar = false;  // as an INI could leave it
  p.FormParam.bHideStatusBar = false;
  EXPECT_TRUE(
      rules::ApplyCommandLine(p, {L"IE", L"page%20one%20two.html", L"Title=T;HideHeadBar=0;"}));
  EXPECT_FALSE(p.gIsUseCef);
  // Both "%20" are replaced, not just the first.
  EXPECT_EQ(p.surl, L"page one two.html");
  EXPECT_EQ(p.sGlobalTitle, L"T");
  // The reset to true has to come before the options are read, or it would overwrite this 0.
  EXPECT_FALSE(p.FormParam.bHideHeadBar);
  EXPECT_TRUE(p.FormParam.bHideStatusBar);  // reset to true although not named
  EXPECT_TRUE(p.bOpenAlony);

  rules::TControlParams q;
  // One argument is not the three-argument form: the result is false and the core choice stays as
  // it was.
  EXPECT_FALSE(rules::ApplyCommandLine(q, {L"ie"}));
  EXPECT_TRUE(q.gIsUseCef);
  // Without options the INI's head and status bar settings do not survive either.
  q.FormParam.bHideHeadBar = false;
  q.FormParam.bHideStatusBar = false;
  EXPECT_FALSE(rules::ApplyCommandLine(q, {}));
  EXPECT_TRUE(q.FormParam.bHideHeadBar);
  EXPECT_TRUE(q.FormParam.bHideStatusBar);
}

TEST(StartupParams, KvListOptionsConvertAsTheirKindsSay) {
  rules::TControlParams p;
  // Starting from false proves that "no" below really writes true rather than leaving the field
  // alone.
  p.bNeedShow = false;
  rules::ApplyCommandLine(p, {L"CEF", L"u",
                              L"openmode=x;HideActionButton=3;HideWebBoarder=2;"
                              L"hidestatusbar=maybe;NeedShow=no;framecode=C3;"
                              L"group=TamberkClassRoom;FullScreen=true;ICO=a.ico"});
  // The key is found although written in lower case, and the unreadable "x" falls back to 2, as it
  // does from the INI.
  EXPECT_EQ(p.aOpenMode, 2);
  // This option keeps its number, 3, instead of being reduced to true or false.
  EXPECT_EQ(p.FormParam.bHideActionButton, 3u);
  EXPECT_EQ(p.FormParam.gHideWebBoard, 2);
  EXPECT_TRUE(p.FormParam.bHideStatusBar);
  EXPECT_TRUE(p.bNeedShow);  // false only for "false"
  EXPECT_EQ(p.gsFrameCode, L"C3");
  EXPECT_TRUE(p.FormParam.FullScreen);
  EXPECT_EQ(p.ico, L"a.ico");
  // The second call works on the same record, and "FALSE" shows that the word is compared without
  // regard to case.
  rules::ApplyCommandLine(p, {L"CEF", L"u", L"NeedShow=FALSE"});
  EXPECT_FALSE(p.bNeedShow);
}

TEST(StartupParams, FinalDefaultsAndPublishedSummary) {
  rules::TControlParams p;
  p.Browser.EnableDebugLog = true;
  // The summary has to be taken before FinishStartupParams, which would otherwise fill in the
  // title and version that are expected empty below.
  const auto published = rules::QuillonSummary(p, L"MAC", false);
  rules::FinishStartupParams(p);
  EXPECT_EQ(p.sGlobalTitle, rules::kDefaultTitle);
  EXPECT_EQ(p.gsFrameCode, L"A01");
  EXPECT_EQ(p.version, L"0.0.0");
  EXPECT_EQ(p.FormParam.iWidth, 800);
  EXPECT_EQ(p.FormParam.iHeight, 600);
  EXPECT_EQ(p.aOpenMode, rules::OSInTAB);
  EXPECT_FALSE(p.FormParam.statusInfo.empty());
  // Published before the final defaults: Title and ver stay empty.
  std::map<std::wstring, std::wstring> values;
  // Looking up an absent name in this map also gives an empty text, so the count of 10 is checked
  // on the published list itself.
  for (const auto& v : published) values[v.section + L"." + v.key] = v.value;
  EXPECT_EQ(values[L"System.Title"], L"");
  EXPECT_EQ(values[L"System.ver"], L"");
  EXPECT_EQ(values[L"System.Core"], L"CEF");
  EXPECT_EQ(values[L"System.Debug"], L"1");
  EXPECT_EQ(values[L"System.RunMode"], L"Application");
  EXPECT_EQ(values[L"Net.Mac"], L"MAC");
  EXPECT_EQ(published.size(), 10u);

  // Only the tab mode depends on the page control: with it hidden, OSInTAB becomes OSInSelf, while
  // OSNewWindow stays.
  struct Case {
    bool hidePageControl;
    rules::TOpenState mode, expected;
  } cases[] = {{true, rules::OSInTAB, rules::OSInSelf},
               {true, rules::OSNewWindow, rules::OSNewWindow},
               {false, rules::OSInTAB, rules::OSInTAB}};
  for (const auto& c : cases) {
    rules::TControlParams q;
    q.FormParam.bHidePageControl = c.hidePageControl;
    q.aOpenMode = c.mode;
    // These three inputs do not vary with the rows: the group name sets gUserTamberkClassRoom, a
    // non-empty mutex name sets gUseMutex, and bInSubProc starts true to show that it is cleared.
    q.sGroup = L"tamberkclassroom";
    q.TamberkClassRoomMutex = L"M";
    q.bInSubProc = true;
    rules::FinishStartupParams(q);
    EXPECT_EQ(q.aOpenMode, c.expected);
    EXPECT_TRUE(q.gUserTamberkClassRoom);
    EXPECT_TRUE(q.gUseMutex);
    EXPECT_FALSE(q.bInSubProc);
  }
}

TEST(StartupParams, AreaOfficeCodeIsElevenCharacters) {
  // The leading 1, four given digits and six zeros make eleven characters. An empty code gets ten
  // zeros, and of twelve digits the last two are cut.
  EXPECT_EQ(rules::GetAreaOfficeCode(L"4401"), L"14401000000");
  EXPECT_EQ(rules::GetAreaOfficeCode(L""), L"10000000000");
  EXPECT_EQ(rules::GetAreaOfficeCode(L"123456789012"), L"11234567890");
}

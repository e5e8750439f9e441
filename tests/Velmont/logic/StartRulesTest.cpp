// Command line and environment file of the start-up.
#include <gtest/gtest.h>

#include "logic/CommandLineRules.h"
#include "logic/EnviParamsRules.h"

namespace {

using namespace velmont::logic;

// Checks the start-up decisions on argument lists and JSON texts written in the tests; no real
// command line or file is read. The tests keep no state between them, so their order does not
// matter.
TEST(StartRules, FlagsAreFoundInAnyCaseInsideArguments) {
  const struct {
    std::vector<std::wstring> args;
    bool qov, help;
  } cases[] = {
      {{L"/X;RUNMODE=QOV"}, true, false},
      {{L"needopenhelp;runmode=qov"}, true, false},  // one argument with both: only qov
      {{L"--NeedOpenHelp"}, false, true},
      {{L"a", L"needopenhelp", L"runmode=qov"}, true, true},
      {{}, false, false},
  };
  for (const auto& c : cases) {
    const StartFlags f = ReadStartFlags(c.args);
    EXPECT_EQ(f.runInQov, c.qov);
    EXPECT_EQ(f.needOpenHelp, c.help);
  }
}

TEST(StartRules, SubProcessModeOnlyByTheLastArgument) {
  // The same two arguments give opposite answers by their order: a leading --type=renderer passes
  // with /prefetch:1 last, but --type=renderer in last place does not.
  EXPECT_TRUE(IsBrowserSubProcess({L"--type=renderer", L"/prefetch:1"}));
  EXPECT_FALSE(IsBrowserSubProcess({L"/prefetch:1", L"--type=renderer"}));
  EXPECT_FALSE(IsBrowserSubProcess({}));
}

TEST(StartRules, HandOffParametersBeginWithTheMarker) {
  EXPECT_EQ(HandOffParameters({}, L""), L"LaunchedByQOV ");
  // Two blanks follow the marker when there are arguments, one when there are none; the extra
  // parameter comes last.
  EXPECT_EQ(HandOffParameters({L"runmode=qov", L"-a"}, L"-fast"),
            L"LaunchedByQOV  runmode=qov -a -fast");
  EXPECT_TRUE(JoinedArgsAskQov({L"x", L"RunMode=QOV"}));
  // A flag split over two arguments is not put together again by the joining.
  EXPECT_FALSE(JoinedArgsAskQov({L"runmode=", L"qov"}));
}

TEST(StartRules, EnviParamsValueIgnoresCaseAndTrims) {
  const std::wstring file = LR"({"enviparams": {"appid": "  HB_APP  ", "Empty": ""}})";
  EXPECT_EQ(ReadEnviParamsValue(file, L"EnviParams", L"AppID", L"def"), L"HB_APP");
  // An empty value counts as a missing one and gives the default.
  EXPECT_EQ(ReadEnviParamsValue(file, L"EnviParams", L"Empty", L"def"), L"def");
  EXPECT_EQ(ReadEnviParamsValue(file, L"Other", L"AppID", L"def"), L"def");
  EXPECT_EQ(ReadEnviParamsValue(L"not json", L"EnviParams", L"AppID", L"def"), L"def");
}

TEST(StartRules, AppIdFallsBackToTheManifestThenTheDefault) {
  EXPECT_EQ(ChooseAppId(L"FROM_ENVI", LR"({"AppID":"FROM_MANIFEST"})"), L"FROM_ENVI");
  EXPECT_EQ(ChooseAppId(L"", LR"({"AppID":"FROM_MANIFEST"})"), L"FROM_MANIFEST");
  // Unlike the environment file's reader, the manifest lookup minds the case of the member name.
  EXPECT_EQ(ChooseAppId(L"", LR"({"appid":"exact key only"})"), L"KQCorvane");
  EXPECT_EQ(ChooseAppId(L"", L"not json"), L"KQCorvane");
}

TEST(StartRules, SiblingEnvironmentNeedsAreaAndAppId) {
  // The value of appID matches in lower case too; the next case keeps the ID and changes only the
  // area, which is enough to refuse.
  EXPECT_TRUE(
      IsQovHandOffEnvironment(LR"({"EnviParams":{"areaCode":"130100","appID":"hb_vesk_yqhs"}})"));
  EXPECT_FALSE(
      IsQovHandOffEnvironment(LR"({"EnviParams":{"areaCode":"440100","appID":"HB_VESK_YQHS"}})"));
  EXPECT_FALSE(IsQovHandOffEnvironment(LR"({"EnviParams":{"areaCode":"130100","appID":"OTHER"}})"));
  EXPECT_FALSE(IsQovHandOffEnvironment(  // member names are exact
      LR"({"enviparams":{"areaCode":"130100","appID":"HB_VESK_YQHS"}})"));
}

}  // namespace

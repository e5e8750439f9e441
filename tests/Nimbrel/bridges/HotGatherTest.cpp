// Usage tracking against the double of the tracking module: its initialisation with the area
// code of the common INI file, events with escaped data of any length, and the page methods.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <optional>

#include "BridgePage.h"
#include "Text/Utf.h"
#include "bridges/ZQEnvUpdate.h"

using ::testing::ElementsAre;

namespace {

// The module is initialised with four characters of the tax office code, else the area code,
// else "0000".
TEST(ZQEnvUpdate, TheModuleIsInitialisedWithTheAreaCode) {
  testing_support::ScratchDir dir;
  ASSERT_TRUE(testing_support::CopyFake(L"ZQEnvUpdateSDK.dll", dir / L"ZQEnvUpdateSDK.dll"));
  const struct {
    const char* ini;  // nullptr: no file
    const char* code;
  } cases[] = {
      {"[QYXX]\r\nSWJGDM= 1234567890 \r\n[Common]\r\nAreacode=44\r\n", "2345"},
      {"[QYXX]\r\nSWJGDM=12345\r\n[Common]\r\nAreacode= 3301 \r\n", "3301"},
      {"[QYXX]\r\nSWJGDM=12345\r\n", "0000"},
      {nullptr, "0000"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    const std::wstring ini = dir / L"KQCommon.ini";
    ::DeleteFileW(ini.c_str());
    if (c.ini) testing_support::WriteFileBytes(ini, c.ini);
    nimbrel::bridges::TZQEnvUpdate sdk(dir / L"ZQEnvUpdateSDK.dll", ini);
    EXPECT_TRUE(sdk.Loaded());
    expected.push_back(std::string("InitializeZQEnvUpdate|AreaCode=") + c.code + ";");
  }
  EXPECT_EQ(testing_support::JournalLines(dir.path(), L"ZQEnvUpdateSDK"), expected);
}

// "=" and ";" of the data are escaped; data beyond the usual buffer reaches the module whole.
TEST(ZQEnvUpdate, EventsCarryTheirWholeEscapedData) {
  testing_support::ScratchDir dir;
  ASSERT_TRUE(testing_support::CopyFake(L"ZQEnvUpdateSDK.dll", dir / L"ZQEnvUpdateSDK.dll"));
  nimbrel::bridges::TZQEnvUpdate sdk(dir / L"ZQEnvUpdateSDK.dll", dir / L"none.ini");
  sdk.TrackCustomEvent("u1", "p1", "open", "a=1;b");
  const std::string big(20000, 'd');
  sdk.TrackCustomEvent("u1", "p1", "big", big);
  const auto journal = testing_support::JournalLines(dir.path(), L"ZQEnvUpdateSDK");
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[1], "TrackCustomData|u1|p1|open|gatherData=a&eq%1&lim%b;");
  EXPECT_EQ(journal[2], "TrackCustomData|u1|p1|big|gatherData=" + big + ";");

  nimbrel::bridges::TZQEnvUpdate missing(dir / L"missing.dll", dir / L"none.ini");
  EXPECT_FALSE(missing.Loaded());
}

class HotGather : public bridges_test::BridgePage {};

TEST_F(HotGather, EventsNeedTheModuleAndBothIds) {
  EXPECT_FALSE(page.Bool(L"HotGatherEnable"));
  EXPECT_FALSE(page.Bool(L"HotGatherTrack", {{L"uid", L"u"}, {L"pid", L"p"}, {L"theme", L"t"}}));
  nimbrel::bridges::ReleaseTrackingSdk();

  const std::wstring folder = Folder(L"EnvUpdate");
  Install(L"ZQEnvUpdateSDK.dll", folder, L"ZQEnvUpdateSDK.dll");
  EXPECT_TRUE(page.Bool(L"HotGatherEnable"));
  EXPECT_FALSE(page.Bool(L"HotGatherTrack", {{L"uid", L"u"}, {L"pid", L""}, {L"theme", L"t"}}));
  EXPECT_FALSE(page.Bool(L"HotGatherTrack", {{L"uid", L""}, {L"pid", L"p"}, {L"theme", L"t"}}));
  EXPECT_TRUE(
      page.Bool(L"HotGatherTrack",
                {{L"uid", L"u"}, {L"pid", L"p"}, {L"theme", L"t"}, {L"data", L"{\"k\":1}"}}));
  const auto journal = Journal(folder, L"ZQEnvUpdateSDK");
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_THAT(journal[0], ::testing::StartsWith("InitializeZQEnvUpdate|AreaCode="));
  EXPECT_EQ(journal[1], "TrackCustomData|u|p|t|gatherData={\"k\":1};");
}

}  // namespace

// The daemon's command line: ";"-separated items in every argument, the later item winning.
#include <gtest/gtest.h>

#include "run/CommandLine.h"

namespace wardmill {
namespace {

TEST(CommandLine, ItemsAcrossArgumentsLaterWins) {
  const CommandLine cl({L"daemonInstall=0;daemonInstall=1", L"predownInstall=2;NetTime=5"});
  EXPECT_TRUE(cl.DaemonInstall());
  EXPECT_EQ(cl.PredownInstall(), L"2");
  EXPECT_EQ(cl.PredownloadRunAtOnce(), L"0");
  EXPECT_EQ(cl.ImportantFolderName(), kDefaultImportantFolderName);
}

TEST(CommandLine, NamesAreCaseSensitiveAndValuesExact) {
  EXPECT_FALSE(CommandLine({L"DaemonInstall=1"}).DaemonInstall());
  // Only the joined text's ends are trimmed; it ends with ";", so a blank before that stays.
  EXPECT_TRUE(CommandLine({L"  daemonInstall=1"}).DaemonInstall());
  EXPECT_FALSE(CommandLine({L"daemonInstall=1 "}).DaemonInstall());
  EXPECT_FALSE(CommandLine({L"daemonInstall=yes"}).DaemonInstall());
}

TEST(CommandLine, PresentEmptyValueIsKept) {
  const CommandLine cl({L"PredownPath=;a==b;;c"});
  EXPECT_EQ(cl.ImportantFolderName(), L"");   // present, though empty
  EXPECT_EQ(cl.GetParam(L"a", L"-"), L"=b");  // the name ends at the first "="
  EXPECT_TRUE(cl.Has(L"c"));
  EXPECT_EQ(cl.GetParam(L"missing", L"dflt"), L"dflt");
  EXPECT_EQ(CommandLine({L"PredownPath=我的目录"}).ImportantFolderName(), L"我的目录");
}

}  // namespace
}  // namespace wardmill

// The service-host binder against the double "KQService.dll" (its journal shows the calls).
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "BinderFixture.h"
#include "Binders/KQSvcAPIHelper.h"
#include "Binders/SharedServiceFolder.h"

namespace {

using binders::TKQSvcAPIHelper;
using ::testing::ElementsAre;

TEST(TKQSvcAPIHelper, PassesEachCallToTheModule) {
  binders_test::ServiceFolder folder;
  folder.Install(L"KQService.dll", L"KQService.dll");
  TKQSvcAPIHelper binder(folder.Root());
  ASSERT_TRUE(binder.Loaded());

  EXPECT_TRUE(binder.InstallService("2.0.1"));
  EXPECT_TRUE(
      binder.AddService("SH_VESK_YQHS", "SvcBin=C:\\app\\ZQTamberkHelp.exe;EventPlan=180;"));
  EXPECT_TRUE(binder.DeleteService("SH_VESK_YQHS"));
  binder.UninstallService();

  const std::string root = folder.Root();
  EXPECT_THAT(
      folder.Journal(L"KQService"),
      ElementsAre("InstallService|" + root + "|" + root + "KQService.dll|2.0.1",
                  "AddService|SH_VESK_YQHS|SvcBin=C:\\app\\ZQTamberkHelp.exe;EventPlan=180;",
                  "DeleteService|SH_VESK_YQHS", "UninstallService"));
}

TEST(TKQSvcAPIHelper, AnswersTheModulesBooleans) {
  binders_test::ServiceFolder folder;
  folder.Install(L"KQService.dll", L"KQService.dll");
  testing_support::WriteFileBytes(folder.Path() + L"KQService.script.ini",
                                  "[Answers]\r\nAddService=0\r\nDeleteService=0\r\n");
  TKQSvcAPIHelper binder(folder.Root());
  EXPECT_FALSE(binder.AddService("X", "SvcBin=x.exe;"));
  EXPECT_FALSE(binder.DeleteService("X"));
  EXPECT_EQ(folder.Journal(L"KQService").size(), 2u);  // both calls reached the module
}

// A long argument list reaches the module whole (the buffer grows beyond its usual 1,024 bytes).
TEST(TKQSvcAPIHelper, LongArgumentsArriveWhole) {
  binders_test::ServiceFolder folder;
  folder.Install(L"KQService.dll", L"KQService.dll");
  TKQSvcAPIHelper binder(folder.Root());
  const std::string args = "SvcBin=C:\\" + std::string(1500, 'a') + ".exe;EventPlan=180;";
  EXPECT_TRUE(binder.AddService("ID", args));
  EXPECT_THAT(folder.Journal(L"KQService"), ElementsAre("AddService|ID|" + args));
}

// A fault inside the module (an access violation no C++ catch sees) ends only that call: it is
// logged and answered as the call's failure, and the module's next calls work.
TEST(TKQSvcAPIHelper, AFaultInTheModuleEndsOnlyThatCall) {
  binders_test::ServiceFolder folder;
  folder.Install(L"KQService.dll", L"KQService.dll");
  TKQSvcAPIHelper binder(folder.Root());
  testing_support::BoundaryLines boundary;
  ASSERT_TRUE(testing_support::ScriptFaults(
      folder.Path(), L"KQService",
      "InstallService\r\nUninstallService\r\nAddService\r\nDeleteService\r\n"));
  EXPECT_FALSE(binder.InstallService("2.0.1"));
  binder.UninstallService();
  EXPECT_FALSE(binder.AddService("X", "SvcBin=x.exe;"));
  EXPECT_FALSE(binder.DeleteService("X"));
  EXPECT_THAT(boundary.Lines(),
              ElementsAre(testing_support::FaultText("KQService.InstallService"),
                          testing_support::FaultText("KQService.UninstallService"),
                          testing_support::FaultText("KQService.AddService"),
                          testing_support::FaultText("KQService.DeleteService")));
  EXPECT_TRUE(folder.Journal(L"KQService").empty());

  ASSERT_TRUE(testing_support::ScriptFaults(folder.Path(), L"KQService", ""));
  EXPECT_TRUE(binder.AddService("X", "SvcBin=x.exe;"));
  EXPECT_THAT(folder.Journal(L"KQService"), ElementsAre("AddService|X|SvcBin=x.exe;"));
}

// A module that lacks one of the four exports leaves all four unavailable; nothing is called.
TEST(TKQSvcAPIHelper, IncompleteOrMissingModuleIsNotLoaded) {
  binders_test::ServiceFolder incomplete;
  incomplete.Install(L"KQService_NoDelete.dll", L"KQService.dll");
  binders_test::ServiceFolder empty(L"empty");
  for (const binders_test::ServiceFolder* folder : {&incomplete, &empty}) {
    TKQSvcAPIHelper binder(folder->Root());
    EXPECT_FALSE(binder.Loaded());
    EXPECT_FALSE(binder.InstallService("1.0"));
    EXPECT_FALSE(binder.AddService("X", "SvcBin=x.exe;"));
    EXPECT_FALSE(binder.DeleteService("X"));
    binder.UninstallService();
    EXPECT_TRUE(folder->Journal(L"KQService").empty());
  }
}

TEST(TKQSvcAPIHelper, SharedFolderIsOnTheSystemDrive) {
  EXPECT_EQ(binders::SharedServiceFolder(), "C:\\Tamberk\\ZQEnvUpdate\\");
}

}  // namespace

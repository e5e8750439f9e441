// The sibling mode end to end: Velmont.exe started with "runmode=qov" from a copy of the sample
// application's folder, with the repository's and the sibling product's doubles in the maker's
// shared folders on C: (the sibling library is looked for there first, so these cases run one
// at a time with the other cases that use those folders).
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "SampleFixture.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "support/TestSupport.h"

namespace {

using namespace velmont_e2e;

// Started in the sibling mode where the repository records a recent enough product and the
// sibling product names a taxpayer, the program starts that product in its place and never
// opens its main window.
TEST(HandOver, StartsTheOtherProductInsteadOfTheClient) {
  SampleInstall sample(R"({"EnviParams": {"AppID": "VelmontHandOffE2E)" +
                       std::to_string(::GetCurrentProcessId()) +
                       R"(", "areaCode": "130100", "appID": "HB_VESK_YQHS"}})");
  const std::wstring product = sample / L"product\\";
  ASSERT_TRUE(win::CreateFolderTree(product));
  ASSERT_TRUE(testing_support::CopyFake(L"recorder.exe", product + L"product.exe"));
  sample.Write(L"taxpayer.json", R"({"taxpayers":[{"nsrsbh":"91130000E2E"}]})");

  const std::wstring repo = L"C:\\Tamberk\\ZQEnvUpdate\\";
  const std::wstring wardmill = L"C:\\Tamberk\\CommonFiles\\Wardmill\\";
  ASSERT_TRUE(win::CreateFolderTree(repo) && win::CreateFolderTree(wardmill));
  ASSERT_TRUE(testing_support::CopyFake(L"KQAppRepo.dll", repo + L"KQAppRepo.dll"));
  ASSERT_TRUE(testing_support::WriteFileBytes(
      repo + L"KQAppRepo.records.ini",
      "[09730100010000]\r\nVersion=V2.1.1\r\nAppPath=" + win::WideToAnsi(sample / L"product") +
          "\r\nFunParams=Main=product.exe;\r\n"));
  ASSERT_TRUE(testing_support::CopyFake(L"KwbApi_610.dll", wardmill + L"KWBAppAPI.dll"));
  ASSERT_TRUE(testing_support::WriteFileBytes(
      wardmill + L"KWBAppAPI.script.ini", "[KWB]\r\nversion=V6.1.3\r\ntaxpayerfile=" +
                                              win::WideToAnsi(sample / L"taxpayer.json") + "\r\n"));
  {
    Running velmont{sample.Start(L"runmode=qov")};
    std::vector<std::string> started;
    ASSERT_TRUE(WaitUntil([&] {
      started = testing_support::JournalLines(product, L"Recorder");
      return !started.empty();
    }));
    EXPECT_EQ(started[0],
              "product.exe|LaunchedByQOV  runmode=qov|" + win::WideToAnsi(sample / L"product"));
    EXPECT_TRUE(PageViews(velmont.Id()).empty());  // no main window on this road
  }
  // Only what this test laid there goes: the daemon keeps its own files in these folders.
  for (const std::wstring& file :
       {repo + L"KQAppRepo.dll", repo + L"KQAppRepo.records.ini", repo + L"KQAppRepo.journal.txt",
        wardmill + L"KWBAppAPI.dll", wardmill + L"KWBAppAPI.script.ini",
        wardmill + L"KWBAppAPI.journal.txt"}) {
    ::DeleteFileW(file.c_str());
  }
}

// Started in the sibling mode without the sibling environment, the client arms the sibling
// product's insert/update event (its library found beside the program) and starts normally.
TEST(HandOver, SiblingModeArmsTheProductsEventAndStartsNormally) {
  SampleInstall sample(R"({"EnviParams": {"AppID": "VelmontQovE2E)" +
                       std::to_string(::GetCurrentProcessId()) + R"("}})");
  const std::wstring product = sample / L"Carryledger\\";
  ASSERT_TRUE(win::CreateFolderTree(product));
  ASSERT_TRUE(testing_support::CopyFake(L"KwbApi_610.dll", product + L"KWBAppSafeguard.dll"));
  Running velmont{sample.Start(L"runmode=qov")};
  ASSERT_TRUE(
      WaitUntil([&] { return FindPage(velmont.Id(), L"sample: done").topLevel != nullptr; }));
  EXPECT_THAT(testing_support::JournalLines(product, L"KWBAppSafeguard"),
              ::testing::Contains("KWBInsertUpdateEvent"));
}

}  // namespace

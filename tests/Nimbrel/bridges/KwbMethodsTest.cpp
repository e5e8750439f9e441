// The sibling product's page methods through the plug-in's exports, against the double of its
// API library installed in the daemon's folder: the queries and taxpayer changes with their
// texts, the buffers read within their bounds, and the binder searching again after a device
// change.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "BridgePage.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "bridges/KwbMethods.h"
#include "workers/WorkerIntf.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class KwbMethods : public bridges_test::SiblingPage {
 protected:
  void Script(const std::string& ini) { SiblingScript("version=V6.1.3\r\n" + ini); }
};

TEST_F(KwbMethods, QueriesAnswerTheLibrarysValues) {
  Script(
      "userdatapath=U:\\data\\\r\nlocalapppath=L:\\apps\\\r\nlocalmirrorpath=M:\\mirror\r\n"
      "removabledisk=E:\\\r\nappmirrorpath=A:\\\r\n"
      "[App.a1]\r\nAppName=App One\r\nAppPath=D:\\a1\r\nAppVersion=1.2\r\nMD5=abc\r\n");
  bridges_test::ExpectAnswers(
      page,
      {
          {L"KWBVersion", {}, L"V6.1.3"},
          {L"KWBUserDataPath", {{L"productCode", L"07"}}, L"U:\\data\\07"},
          {L"KWBLocalAppPath", {{L"productCode", L"07"}}, L"L:\\apps\\07"},
          {L"KWBLocalMirrorPath", {}, L"M:\\mirror"},
          {L"KWBDriver", {}, L"E:\\"},
          {L"KWBAppInstallPath", {{L"appId", L"a1"}}, L"A:\\a1"},
          {L"KWBExistApp",
           {{L"appId", L"a1"}, {L"kwbSoftId", L"s1"}},
           LR"({"appId":"a1","appName":"App One","appPath":"D:\\a1","appVersion":"1.2","md5":"abc"})"},
          {L"KWBExistApp", {{L"appId", L"absent"}, {L"kwbSoftId", L""}}, L"null"},
          {L"KWBShowPanel", {}, L"true"},
          {L"KWBPullOut", {}, L"true"},
      });
  EXPECT_THAT(Journal(), ::testing::IsSupersetOf({"KWBAppMirrorPath|AppID=a1;", "KWBExistApp|a1|s1",
                                                  "KWBExistApp|absent|"}));
}

// A library may fill the 1 MiB answer buffer to its last byte: the answer is read within it.
TEST_F(KwbMethods, AnswersFillingTheWholeBufferAreReadWithinIt) {
  Script("localmirrorpath=M:\\mirror\r\nfill=1048576\r\n");
  EXPECT_EQ(page.Text(L"KWBLocalMirrorPath"), L"M:\\mirror");
}

TEST_F(KwbMethods, TaxpayerChangesSendTheirItemsInTheSystemCodePage) {
  Script("");
  const std::wstring data =
      LR"({"nsrsbh":"91","nsrmc":"税务公司","zcbm":"z=1","zonecode":"44","djxh":"7","yxq":"2030"})";
  EXPECT_TRUE(page.Bool(L"KWBAddTaxpayer", {{L"data", data}}));
  EXPECT_TRUE(page.Bool(L"KWBModifyTaxpayer", {{L"sh", L"90"}, {L"data", data}}));
  EXPECT_TRUE(page.Bool(L"KWBDelTaxpayer", {{L"nsrsbh", L"91"}}));
  EXPECT_FALSE(page.Bool(L"KWBAddTaxpayer", {{L"data", L"not an object"}}));
  EXPECT_THAT(Journal(),
              ElementsAre(text::WideToUtf8(L"KWBAddTaxpayer|nsrsbh=91;nsrmc=税务公司;zcbm=z&eq%1;"
                                           L"zonecode=44;djxh=7;yxq=2030;"),
                          text::WideToUtf8(L"KWBModifyTaxpayer|oldnsrsbh=90;newnsrsbh=91;"
                                           L"nsrmc=税务公司;zcbm=z&eq%1;zonecode=44;djxh=7;"
                                           L"yxq=2030;"),
                          "KWBDelTaxpayer|nsrsbh=91;"));
}

TEST_F(KwbMethods, FailuresAnswerFalseAndTraceTheLibrarysMessage) {
  Script("fail.KWBDelTaxpayer=record locked by 4711\r\nfail.KWBControlShowNew=no panel\r\n");
  EXPECT_FALSE(page.Bool(L"KWBDelTaxpayer", {{L"nsrsbh", L"91"}}));
  EXPECT_FALSE(page.Bool(L"KWBShowPanel"));
  const std::string trace = NewTraceLines();
  EXPECT_THAT(trace, HasSubstr("[TKWBMethods.DelTaxpayer]record locked by 4711"));
  EXPECT_THAT(trace, HasSubstr("[TKWBMethods.ShowPanel]no panel"));
}

// A fault of the library in a call is stopped there and logged: an operation that swallows the
// library's errors answers its failure, the others give the page the call's error; the library
// goes on.
TEST_F(KwbMethods, FaultsOfTheLibraryAreStoppedAtTheCall) {
  Script("removabledisk=E:\\\r\n");
  Faults(library, L"KWBAppAPI", "GetKWBVersion\r\nKWBExistApp\r\nKWBRemovableDisk\r\n");
  bridges_test::ExpectFaultRefusal(page, L"KWBVersion", "GetKWBVersion");
  bridges_test::ExpectAnswers(page, {
                                        {L"KWBExistApp", {{L"appId", L"a1"}}, L"[]"},
                                        {L"KWBDriver", {}, L""},
                                    });
  EXPECT_THAT(BoundaryLines(), ElementsAre(bridges_test::Violation("GetKWBVersion"),
                                           bridges_test::Violation("KWBExistApp"),
                                           bridges_test::Violation("KWBRemovableDisk")));
  Faults(library, L"KWBAppAPI", "");
  EXPECT_EQ(page.Text(L"KWBDriver"), L"E:\\");
}

// The file the library names is read once and deleted; without it the list is empty.
TEST_F(KwbMethods, TheTaxpayerFileIsReadThenDeleted) {
  const std::wstring file = dir / L"taxpayers.json";
  testing_support::WriteFileBytes(file, R"({"taxpayers":[{"nsrsbh":"91","nsrmc":"A"}]})");
  Script("taxpayerfile=" + text::WideToUtf8(file) + "\r\n");
  EXPECT_EQ(page.Text(L"KWBGetTaxpayers", {{L"nsrsbh", L"91"}}),
            LR"([{"nsrsbh":"91","nsrmc":"A"}])");
  EXPECT_FALSE(win::FileExists(file));
  EXPECT_EQ(page.Text(L"KWBGetQovInfo", {{L"nsrsbh", L"91"}}), L"[]");
  EXPECT_THAT(Journal(), ElementsAre("KWBGetTaxpayer|nsrsbh=91;", "KWBGetTaxpayer|nsrsbh=91;"));
  EXPECT_THAT(NewTraceLines(), HasSubstr("taxpayers.json]"));
}

// A device that comes or goes makes the next call search for the library again.
TEST_F(KwbMethods, ADeviceChangeMakesTheBinderSearchAgain) {
  Script("");
  EXPECT_EQ(page.Text(L"KWBVersion"), L"V6.1.3");
  ASSERT_TRUE(::MoveFileW((library + L"KWBAppAPI.dll").c_str(), (library + L"old.dll").c_str()));
  EXPECT_EQ(page.Text(L"KWBVersion"), L"V6.1.3");  // still bound
  nimbrel::workers::GlobalWorkerFactory()->SendMessage(WM_DEVICECHANGE, 0x8000, 0);
  EXPECT_EQ(page.Text(L"KWBVersion"), L"");
}

class KwbWithoutLibrary : public bridges_test::BridgePage {};

TEST_F(KwbWithoutLibrary, EveryOperationAnswersItsFailure) {
  bridges_test::ExpectAnswers(page, {
                                        {L"KWBVersion", {}, L""},
                                        {L"KWBDriver", {}, L""},
                                        {L"KWBExistApp", {{L"appId", L"a1"}}, L"null"},
                                        {L"KWBGetTaxpayers", {}, L"[]"},
                                        {L"KWBAddTaxpayer", {{L"data", L"{}"}}, L"false"},
                                        {L"KWBPullOut", {}, L"false"},
                                        {L"KWBGetAllAddApps", {}, L"[]"},
                                    });
}

// The binder's wait for a disk handles the thread's messages; a quit request of the host's loop
// taken meanwhile stays for that loop.
TEST(KwbDiskWait, KeepsTheQuitRequestOfTheThreadsLoop) {
  ::PostQuitMessage(42);
  nimbrel::bridges::KwbDiskWait(50);
  MSG msg;
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(42));
}

// "KwbQovInfo.dll" beside the host program tells whether a device is inserted; a child runs
// from a folder of the test's own.
TEST(KwbInserted, TheInformationLibraryBesideTheProgramAnswers) {
  testing_support::ScratchDir dir;
  ASSERT_TRUE(testing_support::CopyFake(L"KwbQovInfo.dll", dir / L"KwbQovInfo.dll"));
  testing_support::WriteFileBytes(dir / L"KwbQovInfo.script.ini", "[Qov]\r\ninserted=1\r\n");
  testing_support::ChildOptions child;
  child.exeCopyDir = dir.path();
  ASSERT_EQ(testing_support::RunTestInChild("KwbInserted.DISABLED_Child", child), 0u);
  EXPECT_THAT(testing_support::JournalLines(dir.path(), L"KwbQovInfo"),
              ElementsAre("GetKwbInfo", "GetKwbInfo"));
}

TEST(KwbInserted, DISABLED_Child) {
  pluginhost::PageCalls page;
  const std::wstring folder = testing_support::ExeDir();
  EXPECT_TRUE(page.Bool(L"KWBInserted"));
  testing_support::WriteFileBytes(folder + L"KwbQovInfo.script.ini", "[Qov]\r\ninserted=0\r\n");
  EXPECT_FALSE(page.Bool(L"KWBInserted"));
  // A fault of the library is the call's error; the process goes on.
  testing_support::WriteFileBytes(folder + L"KwbQovInfo.faults.txt", "GetKwbInfo\r\n");
  bridges_test::ExpectFaultRefusal(page, L"KWBInserted", "KwbQovInfo.GetKwbInfo");
  ::DeleteFileW((folder + L"KwbQovInfo.faults.txt").c_str());
  // The library is freed after each query, so it can go.
  ASSERT_TRUE(::DeleteFileW((folder + L"KwbQovInfo.dll").c_str()));
  EXPECT_FALSE(page.Bool(L"KWBInserted"));
}

}  // namespace

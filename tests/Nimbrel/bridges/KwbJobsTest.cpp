// The sibling product's device jobs through the plug-in's exports, against the double of its API
// library: progress and completion in the page, a page rejoining a running job, reports whose
// Tag names no job, and the run jobs' positions.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "BridgePage.h"
#include "Text/Utf.h"
#include "Win/Handle.h"

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class KwbJobs : public bridges_test::SiblingPage {
 protected:
  void Script(const std::string& ini) { SiblingScript(ini); }
  bool AddApp(const std::wstring& appPath, const std::wstring& onProgress,
              const std::wstring& onDone) {
    return page.Bool(L"KWBAddApp", {{L"app", LR"({"appId":"a1","appName":"App","appPath":")" +
                                                 appPath + LR"(","appVersion":"1.0"})"},
                                    {L"onProgress", onProgress},
                                    {L"onDone", onDone}});
  }
  std::vector<int> Positions(const std::wstring& onProgress) {
    std::vector<int> positions;
    for (size_t i = 0; i < page.CallsOf(onProgress).size(); ++i) {
      positions.push_back(page.Received(onProgress, i).value("progress", -1));
    }
    return positions;
  }
};

std::string U8(const std::wstring& text) { return text::WideToUtf8(text); }

// A named event that holds the library's job until it is set.
class Hold {
 public:
  Hold() : event_(::CreateEventW(nullptr, TRUE, FALSE, name_.c_str())) {}
  std::string Name() const { return U8(name_); }
  void Release() { ::SetEvent(event_.get()); }

 private:
  std::wstring name_ = L"CorvaneKwbHold" + std::to_wstring(::GetCurrentProcessId());
  win::UniqueHandle event_;
};

TEST_F(KwbJobs, AnAddJobReportsItsProgressAndItsEnd) {
  Script("progress=0,50,100\r\n");
  ASSERT_TRUE(AddApp(L"D:\\\\a1", L"p", L"d"));
  EXPECT_EQ(page.Await(L"d"), json({{"success", true},
                                    {"message", U8(L"添加应用结束。")},
                                    {"appId", "a1"},
                                    {"appName", "App"},
                                    {"appPath", "D:\\a1"}}));
  // Reports at once one after the other: the first reaches the page, not every one.
  const std::vector<int> positions = Positions(L"p");
  ASSERT_FALSE(positions.empty());
  EXPECT_LT(positions.size(), 3u);
  EXPECT_EQ(page.Received(L"p"), json({{"appId", "a1"},
                                       {"appName", "App"},
                                       {"appPath", "D:\\a1"},
                                       {"appVersion", "1.0"},
                                       {"message", "step 0"},
                                       {"progress", 0},
                                       {"progressMax", 100}}));
  EXPECT_THAT(Journal(), ElementsAre(::testing::StartsWith(
                             "KWBAddApp|show=0|AppId=a1;AppName=App;AppPath=D:\\a1;"
                             "AppVersion=1.0;Tag=")));
  EXPECT_EQ(page.Text(L"KWBGetAllAddApps"), L"[]");
}

// The install job is listed while it runs; its progress carries the application as "appID".
TEST_F(KwbJobs, AnInstallJobReportsItsProgressAndItsEnd) {
  Hold hold;
  Script("hold=" + hold.Name() + "\r\nprogress=30\r\n");
  ASSERT_TRUE(
      page.Bool(L"KWBInstallApp", {{L"appId", L"i1"}, {L"onProgress", L"p"}, {L"onDone", L"d"}}));
  EXPECT_EQ(page.Text(L"KWBGetAllInstallApps"), L"[\"i1\"]");
  hold.Release();
  EXPECT_EQ(page.Await(L"d"),
            json({{"success", true}, {"message", U8(L"添加应用结束。")}, {"appId", "i1"}}));
  EXPECT_EQ(
      page.Received(L"p"),
      json({{"appID", "i1"}, {"message", "step 30"}, {"progress", 30}, {"progressMax", 100}}));
  EXPECT_EQ(page.Text(L"KWBGetAllInstallApps"), L"[]");
}

// A job whose library call faults ends as failed: a run job with the fault as its message, an
// install job with an empty one.
TEST_F(KwbJobs, AJobWhoseLibraryFaultsEndsAsFailed) {
  Script("");
  Faults(library, L"KWBAppAPI", "KWBAppRuning\r\nKWBInstallApp\r\n");
  ASSERT_TRUE(page.Bool(L"KWBRunBsSoft", {{L"kwbSoftId", L"s1"}, {L"onDone", L"d"}}));
  EXPECT_EQ(page.Await(L"d"),
            json({{"success", false},
                  {"message", U8(L"运行办税软件失败:") + bridges_test::Violation("KWBAppRuning")},
                  {"kwbSoftId", "s1"}}));
  ASSERT_TRUE(page.Bool(L"KWBInstallApp", {{L"appId", L"i1"}, {L"onDone", L"d2"}}));
  EXPECT_EQ(page.Await(L"d2"),
            json({{"success", false}, {"message", U8(L"添加应用失败:")}, {"appId", "i1"}}));
  EXPECT_THAT(BoundaryLines(), ::testing::IsSupersetOf({bridges_test::Violation("KWBAppRuning"),
                                                        bridges_test::Violation("KWBInstallApp")}));
}

TEST_F(KwbJobs, AFailingJobEndsWithTheLibrarysMessage) {
  Script("fail.KWBInstallApp=no room\r\n");
  ASSERT_TRUE(page.Bool(L"KWBInstallApp", {{L"appId", L"i1"}, {L"onDone", L"d"}}));
  EXPECT_EQ(page.Await(L"d"),
            json({{"success", false}, {"message", U8(L"添加应用失败:no room")}, {"appId", "i1"}}));
  EXPECT_THAT(Journal(), ElementsAre(::testing::StartsWith("KWBInstallApp|i1|Tag=")));
  EXPECT_THAT(NewTraceLines(), HasSubstr("[TKWBMethods.DoInstallApp]no room"));
  EXPECT_FALSE(page.Bool(L"KWBAddApp", {{L"app", L"{\"appName\":\"no id\"}"}}));
}

// The same application and path again while its job runs: the job takes the new callbacks;
// another path is refused.
TEST_F(KwbJobs, ASecondAddOfTheSameAppRejoinsTheRunningJob) {
  Hold hold;
  Script("hold=" + hold.Name() + "\r\nprogress=100\r\n");
  ASSERT_TRUE(AddApp(L"D:\\\\a1", L"p1", L"d1"));
  EXPECT_EQ(page.Text(L"KWBGetAllAddApps"), L"[\"a1\"]");
  EXPECT_TRUE(AddApp(L"D:\\\\a1", L"p2", L"d2"));
  EXPECT_FALSE(AddApp(L"E:\\\\a1", L"p3", L"d3"));
  hold.Release();
  EXPECT_EQ(page.Await(L"d2").value("success", false), true);
  EXPECT_EQ(Positions(L"p2"), std::vector<int>{100});
  for (const wchar_t* unused : {L"p1", L"d1", L"p3", L"d3"}) {
    EXPECT_TRUE(page.CallsOf(unused).empty()) << U8(unused);
  }
  EXPECT_EQ(Journal().size(), 1u);
}

// The library hands back the Tag it was given; a report with any other Tag reaches no page.
TEST_F(KwbJobs, AReportWhoseTagNamesNoJobIsIgnored) {
  Script("progress=0\r\ntag=4096\r\n");
  ASSERT_TRUE(AddApp(L"D:\\\\a1", L"p", L"d"));
  EXPECT_EQ(page.Await(L"d").value("success", false), true);
  EXPECT_TRUE(page.CallsOf(L"p").empty());
}

// A run job's report without a Tag belongs to the job calling the library; a position repeated
// is reported once. The options' command line reaches the library escaped.
TEST_F(KwbJobs, RunJobsReportEachNewPosition) {
  Script("progress=0,0,40,40,100\r\ntag=0\r\n");
  ASSERT_TRUE(page.Bool(L"KWBRunBsSoft", {{L"kwbSoftId", L"s1"},
                                          {L"options", L"{\"cmdline\":\"/x=1;y\"}"},
                                          {L"onProgress", L"p"},
                                          {L"onDone", L"d"}}));
  EXPECT_EQ(page.Await(L"d"),
            json({{"success", true}, {"message", U8(L"运行办税软件成功。")}, {"kwbSoftId", "s1"}}));
  EXPECT_EQ(Positions(L"p"), (std::vector<int>{0, 40, 100}));
  EXPECT_EQ(
      page.Received(L"p", 1),
      json({{"kwbSoftId", "s1"}, {"message", "step 40"}, {"progress", 40}, {"progressMax", 100}}));
  EXPECT_THAT(Journal(), ElementsAre(::testing::StartsWith(
                             "KWBAppRuning||SoftName=s1;RunExtParam=/x&eq%1&lim%y;Tag=")));

  Script("fail.KWBAppInitToLocal=not initialised\r\n");
  ASSERT_TRUE(page.Bool(L"KWBAppInitToLocal", {{L"kwbSoftId", L"s2"}, {L"onDone", L"d2"}}));
  EXPECT_EQ(page.Await(L"d2"), json({{"success", false},
                                     {"message", U8(L"安装办税软件失败:not initialised")},
                                     {"kwbSoftId", "s2"}}));
}

}  // namespace

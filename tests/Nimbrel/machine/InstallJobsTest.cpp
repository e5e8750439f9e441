// Installs through the plug-in's exports with an installer double: the exit code decides the
// outcome, a silent installer's percentages arrive from its shared block, a running install
// takes new callbacks, and another process running the same installer is followed, not repeated.
#include <gtest/gtest.h>

#include <windows.h>

#include "JobTesting.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"

using nlohmann::json;
using pluginhost::JobPage;
using testing_support::JournalLines;

namespace {

std::string Utf8(const std::wstring& text) { return text::WideToUtf8(text); }

// A test gives each install its own callback name: calls already received stay readable, so
// waiting on a reused name would return the earlier result at once.
class InstallJobs : public ::testing::Test {
 protected:
  JobPage page;
  testing_support::ScratchDir dir;
  // A copy of the installer double under `name` in the scratch folder.
  std::wstring Installer(const std::wstring& name) {
    const std::wstring path = dir / name;
    // `name` may hold a subfolder, such as "安装\FakeSetup.exe". The parent folder is the path up to
    // its last backslash, and it must exist before the copy.
    win::CreateFolderTree(path.substr(0, path.find_last_of(L'\\')));
    EXPECT_TRUE(testing_support::CopyFake(L"FakeInstaller.exe", path));
    return path;
  }
  // True means only that the job was taken on. The outcome, even for a file that does not exist,
  // arrives through `onDone`.
  bool Install(const std::wstring& file, const std::wstring& cmdline, const std::wstring& onDone) {
    return page.Bool(L"Install",
                     {{L"installFile", file}, {L"cmdline", cmdline}, {L"onDone", onDone}});
  }
  bool SilentInstall(const std::wstring& file, const std::wstring& cmdline,
                     const std::wstring& onProgress, const std::wstring& onDone) {
    return page.Bool(L"SilentInstall", {{L"installFile", file},
                                        {L"cmdline", cmdline},
                                        {L"onProgress", onProgress},
                                        {L"onDone", onDone}});
  }
  // The percentages the progress callback received, in order.
  std::vector<int> Percentages(const std::wstring& onProgress) {
    std::vector<int> values;
    // Each call is parsed as JSON. One without a "progress" member yields -1, so the vector has as
    // many entries as there were calls.
    for (size_t i = 0; i < page.CallsOf(onProgress).size(); ++i) {
      values.push_back(page.Received(onProgress, i).value("progress", -1));
    }
    return values;
  }
};

// A named event that holds an installer started with "/hold=<name>" until it is set.
class Hold {
 public:
  // Manual reset and initially unset: once released, the event stays set, so an installer that
  // starts waiting late passes as well. `name_` must stay declared before `event_`, because this
  // initializer reads it.
  Hold() : event_(::CreateEventW(nullptr, TRUE, FALSE, name_.c_str())) {}
  const std::wstring& Name() const { return name_; }
  void Release() { ::SetEvent(event_.get()); }

 private:
  // The process id keeps test processes that run side by side apart. Two live Holds in one process
  // would share a single event.
  std::wstring name_ = L"CorvaneInstallHold" + std::to_wstring(::GetCurrentProcessId());
  win::UniqueHandle event_;
};

}  // namespace

TEST_F(InstallJobs, TheInstallersExitCodeDecidesTheOutcome) {
  // "Setup" in the name: started elevated.
  const std::wstring setup = Installer(L"安装\\FakeSetup.exe");
  ASSERT_TRUE(Install(setup, L"/exit=0", L"d"));
  EXPECT_EQ(page.Await(L"d"), json({{"success", true},
                                    {"message", Utf8(L"安装结束。")},
                                    {"installFile", Utf8(setup)},
                                    {"cmdline", "/exit=0"}}));
  ASSERT_EQ(JournalLines(dir / L"安装\\", L"FakeSetup").size(), 1u);
  // The 12 characters include the bar right after "/exit=0", which shows that nothing was appended
  // to the page's command line.
  EXPECT_EQ(JournalLines(dir / L"安装\\", L"FakeSetup")[0].substr(0, 12), "run|/exit=0|");

  ASSERT_TRUE(Install(setup, L"/exit=3", L"d2"));
  EXPECT_EQ(page.Await(L"d2").value("message", ""), Utf8(L"安装失败。"));
  // The default is the opposite of the expected value, so a missing "success" member fails the
  // check too.
  EXPECT_FALSE(page.Received(L"d2").value("success", true));
  ASSERT_TRUE(Install(dir / L"absent.exe", L"", L"d3"));
  EXPECT_FALSE(page.Await(L"d3").value("success", true));
}

TEST_F(InstallJobs, ARunningInstallIsFoundAndTakesTheNewCallback) {
  const std::wstring setup = Installer(L"FakeSetup.exe");
  Hold hold;
  const std::wstring cmdline = L"/hold=" + hold.Name();
  ASSERT_TRUE(Install(setup, cmdline, L"first"));
  // A running install is looked up by installer path, "_" and command line. The lookup also
  // replaces its callback, here "first" by "second".
  EXPECT_TRUE(
      page.Bool(L"IsInstalling", {{L"cmdline", setup + L"_" + cmdline}, {L"onDone", L"second"}}));
  // The same file and command line join the running job instead of starting another, and "third"
  // takes over; the list below still holds one entry.
  EXPECT_TRUE(Install(setup, cmdline, L"third"));
  EXPECT_EQ(
      json::parse(Utf8(page.Text(L"GetAllInstallInfos"))),
      json::array({{{"silent", false}, {"installFile", Utf8(setup)}, {"cmdline", Utf8(cmdline)}}}));
  // Released only after all callbacks were exchanged; an earlier end would have reported to one of
  // the replaced names.
  hold.Release();
  EXPECT_TRUE(page.Await(L"third").value("success", false));
  EXPECT_TRUE(page.CallsOf(L"first").empty());
  EXPECT_TRUE(page.CallsOf(L"second").empty());
  // By the time the callback has arrived, the job is off the list and no longer counts as
  // installing.
  EXPECT_EQ(page.Text(L"GetAllInstallInfos"), L"[]");
  EXPECT_FALSE(page.Bool(L"IsInstalling", {{L"cmdline", setup + L"_" + cmdline}}));
}

TEST_F(InstallJobs, ASilentInstallReportsThePercentagesOfItsBlock) {
  const std::wstring tool = Installer(L"Tool.exe");
  ASSERT_TRUE(SilentInstall(tool, L"/per=30,60,100", L"p", L"d"));
  EXPECT_EQ(page.Await(L"d"), json({{"success", true},
                                    {"message", Utf8(L"安装结束")},
                                    {"installFile", Utf8(tool)},
                                    {"cmdline", "/per=30,60,100"}}));
  const std::vector<int> percentages = Percentages(L"p");
  // Not every value of "/per" has to be seen: the test asks for at least one report, no step
  // backwards and 100 at the end.
  ASSERT_FALSE(percentages.empty());
  EXPECT_EQ(percentages.back(), 100);
  EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
  EXPECT_EQ(page.Received(L"p").value("progressMax", 0), 100);
  ASSERT_EQ(JournalLines(dir.path(), L"Tool").size(), 1u);
  // A silent install appends its own switches, from "/VERYSILENT" on, after the page's text, while
  // the callback above reports the page's text alone.
  EXPECT_EQ(JournalLines(dir.path(), L"Tool")[0].substr(0, 30), "run|/per=30,60,100 /VERYSILENT");

  ASSERT_TRUE(SilentInstall(tool, L"/exit=2", L"", L"d2"));
  EXPECT_EQ(page.Await(L"d2").value("message", ""), Utf8(L"安装失败:安装程序返回错误码2"));
}

// Disabled so that an ordinary run skips it; the test below starts it in a child process, which
// gets installer and command line through environment variables. Pumping until the callback
// arrives keeps this owner of the install alive to the end.
TEST(InstallChild, DISABLED_SilentOwner) {
  JobPage page;
  ASSERT_TRUE(
      page.Bool(L"SilentInstall", {{L"installFile", testing_support::EnvVar(L"CORVANE_INSTALLER")},
                                   {L"cmdline", testing_support::EnvVar(L"CORVANE_CMDLINE")},
                                   {L"onDone", L"d"}}));
  pluginhost::PumpUntil([&] { return !page.CallsOf(L"d").empty(); });
  EXPECT_TRUE(page.Received(L"d").value("success", false));
}

TEST_F(InstallJobs, AnotherProcessRunningTheSameInstallerIsFollowedNotRepeated) {
  const std::wstring tool = Installer(L"Shared.exe");
  Hold hold;
  win::UniqueHandle owner(testing_support::StartTestInChild(
      "InstallChild.DISABLED_SilentOwner",
      {{{L"CORVANE_INSTALLER", tool},
        {L"CORVANE_CMDLINE", L"/hold=" + hold.Name() + L" /per=40,100"}}}));
  ASSERT_TRUE(owner);
  // The journal line shows that the child's installer is running. Without this wait, the install
  // below could come first and become the owner itself.
  ASSERT_TRUE(pluginhost::PumpUntil([&] { return !JournalLines(dir.path(), L"Shared").empty(); }));
  // The command line differs from the child's, yet the install is followed: the installer file
  // decides. "/other" is never run, and the percentages come from the child's "/per=40,100".
  ASSERT_TRUE(SilentInstall(tool, L"/other", L"p", L"d"));
  hold.Release();
  EXPECT_TRUE(page.Await(L"d").value("success", false)) << page.Received(L"d").dump();
  EXPECT_EQ(Percentages(L"p").back(), 100);
  // The child's exit code carries the result of its own checks. `code` starts at 1, so a failed
  // query cannot pass for success.
  ASSERT_EQ(::WaitForSingleObject(owner.get(), 20000), WAIT_OBJECT_0);
  DWORD code = 1;
  EXPECT_TRUE(::GetExitCodeProcess(owner.get(), &code));
  EXPECT_EQ(code, 0u);
  // One run, the other process's.
  EXPECT_EQ(JournalLines(dir.path(), L"Shared").size(), 1u);
}

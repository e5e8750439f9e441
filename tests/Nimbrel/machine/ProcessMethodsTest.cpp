// The page methods on processes, the environment and libraries through the plug-in's exports,
// against Wine's real processes: programs are started quoted, found and ended by their path, and
// only libraries that pages loaded can be freed by pages.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include "PageCalls.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "pluginhost/TestHost.h"
#include "support/TestSupport.h"

using pluginhost::PageCalls;
using testing_support::ExeDir;
using testing_support::JournalLines;

namespace {

// Starts real programs through the page's calls and judges the outcome from the outside: by the
// journal each recorder copy writes beside itself, by a process handle the test holds, or by the
// modules loaded in this process. The fixture's helpers place a copy under a chosen path and then
// poll for its journal, because a started program runs on its own. The two restart tests work as a
// pair: one starts this test program as a child running the other, and the runs pass what they
// know through files in a folder named by an environment variable.
class ProcessMethods : public ::testing::Test {
 protected:
  PageCalls page;
  testing_support::ScratchDir dir;
  // A copy of the recording program; it journals "<file name>|<arguments>|<working folder>"
  // into "Recorder.journal.txt" beside itself.
  std::wstring Recorder(const std::wstring& path) {
    // The path must hold a backslash: without one, find_last_of gives npos and substr the whole
    // path, so a folder would be made under the program's own name.
    win::CreateFolderTree(path.substr(0, path.find_last_of(L'\\')));
    // An ASSERT_ macro can't be used here, because it returns without a value and this method
    // returns the path.
    EXPECT_TRUE(::CopyFileW((ExeDir() + L"fakes\\recorder.exe").c_str(), path.c_str(), FALSE));
    return path;
  }
  // The journal lines of the recorder copies in `folder` once there are `count`.
  std::vector<std::string> Journal(const std::wstring& folder, size_t count = 1) {
    std::vector<std::string> lines;
    // Each check reads the journal anew and leaves its lines in `lines`, so when the wait gives up
    // the caller gets the lines there are, which may be fewer than `count`.
    pluginhost::PumpUntil([&] {
      lines = JournalLines(folder, L"Recorder");
      return lines.size() >= count;
    });
    return lines;
  }
};

std::string Utf8(const std::wstring& text) { return text::WideToUtf8(text); }

}  // namespace

TEST_F(ProcessMethods, CreateProcessStartsThePathWithBlanksNotAShorterOne) {
  const std::wstring app = Recorder(dir / L"My Tools\\app.exe");
  Recorder(dir / L"My.exe");  // what an unquoted "...\My Tools\app.exe" would start
  // The parameters " a  b " are expected back as "a  b": the blanks at the ends go, the two in the
  // middle stay.
  EXPECT_TRUE(page.Bool(L"createProcess", {{L"opera", L"open"},
                                           {L"filename", app},
                                           {L"params", L" a  b "},
                                           {L"dir", L""},
                                           {L"showmode", L"0"}}));
  const auto lines = Journal(dir / L"My Tools\\");
  // Must stop the test here, since lines[0] below would be out of range on an empty journal.
  ASSERT_EQ(lines.size(), 1u);
  // Started in the program's own folder.
  EXPECT_EQ(lines[0], "app.exe|a  b|" + Utf8(dir / L"My Tools"));
  // My.exe lies in the scratch folder itself and would have journaled there, so an empty journal
  // shows it was not started.
  EXPECT_TRUE(JournalLines(dir.path(), L"Recorder").empty());

  // Also reached as "CreateProcess"; an explicit folder is the working folder.
  EXPECT_TRUE(page.Bool(L"CreateProcess", {{L"filename", app}, {L"dir", dir.path()}}));
  // The recorder reports its working folder without a closing backslash, so the one at the end of
  // the path is cut before comparing.
  const std::wstring folder = dir.path().substr(0, dir.path().size() - 1);
  // The first line is from the earlier start, so the wait is for two. If the second never comes,
  // at() throws and the test fails.
  EXPECT_EQ(Journal(dir / L"My Tools\\", 2).at(1), "app.exe||" + Utf8(folder));
  EXPECT_FALSE(page.Bool(L"createProcess", {{L"filename", dir / L"absent.exe"}}));
}

TEST_F(ProcessMethods, ShellExecuteAndExecAndWaitStartPrograms) {
  const std::wstring program = Recorder(dir / L"执行\\run.exe");
  // ExecAndWait returns once the program has ended: its journal is there.
  EXPECT_TRUE(page.Bool(L"ExecAndWait", {{L"exefile", program}, {L"cmdline", L"x y"}}));
  // Read once, without the polling of Journal: a call that came back before the program had ended
  // could be caught here.
  EXPECT_EQ(JournalLines(dir / L"执行\\", L"Recorder"),
            std::vector<std::string>{"run.exe|x y|" + Utf8(dir / L"执行")});
  EXPECT_TRUE(page.Bool(
      L"ShellExecute",
      {{L"opera", L"open"}, {L"filename", program}, {L"params", L"p"}, {L"dir", dir.path()}}));
  // ShellExecute is not expected to wait for the program, so this polls for the second line; the
  // first is from ExecAndWait.
  EXPECT_EQ(Journal(dir / L"执行\\", 2).size(), 2u);
  EXPECT_FALSE(
      page.Bool(L"ShellExecute", {{L"opera", L"open"}, {L"filename", dir / L"absent.exe"}}));
  EXPECT_FALSE(page.Bool(L"ExecAndWait", {{L"exefile", dir / L"absent.exe"}}));
}

TEST_F(ProcessMethods, ProcessesAreFoundAndEndedByTheirProgramPath) {
  const std::wstring helper = dir / L"帮助\\helper.exe";
  ASSERT_TRUE(win::CreateFolderTree(dir / L"帮助"));
  // A copy in a folder of its own has a path no other running helper shares, so the lookup and the
  // kill below can only hit this process.
  ASSERT_TRUE(::CopyFileW((ExeDir() + L"nimpub_helper.exe").c_str(), helper.c_str(), FALSE));
  // CreateProcessW may write into the command line it gets, so it needs a changeable buffer and
  // not a literal.
  std::wstring command = L"\"" + helper + L"\" wait";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
  // Holding the process handle lets the test wait for the end below and keeps Windows from giving
  // the id to another process meanwhile.
  win::UniqueHandle process(pi.hProcess), thread(pi.hThread);

  EXPECT_EQ(page.Text(L"GetProcessID", {{L"procname", helper}}), std::to_wstring(pi.dwProcessId));
  EXPECT_EQ(page.Text(L"GetProcessFile", {{L"processid", std::to_wstring(pi.dwProcessId)}}),
            helper);
  EXPECT_TRUE(page.Bool(L"KillProcess", {{L"procname", helper}}));
  // Ending a process is not complete when the request returns; waiting here makes sure the next
  // lookup can't still find it.
  EXPECT_EQ(::WaitForSingleObject(process.get(), 10000), WAIT_OBJECT_0);
  // "0" stands for no running program with this path, and a kill that finds none answers false.
  EXPECT_EQ(page.Text(L"GetProcessID", {{L"procname", helper}}), L"0");
  EXPECT_FALSE(page.Bool(L"KillProcess", {{L"procname", helper}}));
  EXPECT_EQ(page.Text(L"GetProcessFile", {{L"processid", L""}}), L"");
}

TEST_F(ProcessMethods, OnlyLibrariesThatPagesLoadedCanBeFreedByPages) {
  const std::wstring library = dir / L"库\\NsrsbhRegList.dll";
  ASSERT_TRUE(win::CreateFolderTree(dir / L"库"));
  ASSERT_TRUE(testing_support::CopyFake(L"NsrsbhRegList.dll", library));
  const std::wstring handle = page.Text(L"LoadLibrary", {{L"dllfile", library}});
  ASSERT_NE(handle, L"0");
  // GetModuleHandleW adds no reference, so this check does not keep the library loaded past the
  // FreeLibrary call.
  EXPECT_TRUE(::GetModuleHandleW(library.c_str()));
  EXPECT_TRUE(page.Bool(L"FreeLibrary", {{L"libModule", handle}}));
  EXPECT_FALSE(::GetModuleHandleW(library.c_str()));
  // A handle counts for one load: once freed, the same number is refused.
  EXPECT_FALSE(page.Bool(L"FreeLibrary", {{L"libModule", handle}}));

  // The module's address is cut to 32 bits and written as a signed decimal number, so 0xF0000000
  // would read -268435456.
  const std::wstring kernel =
      std::to_wstring(int32_t(reinterpret_cast<UINT_PTR>(::GetModuleHandleW(L"kernel32.dll"))));
  // A loaded module that no page loaded, a text that is no number, zero, and a number that can't
  // be a module's address must all be refused.
  for (const std::wstring& value :
       {kernel, std::wstring(L"abc"), std::wstring(L"0"), std::wstring(L"32")}) {
    EXPECT_FALSE(page.Bool(L"FreeLibrary", {{L"libModule", value}})) << Utf8(value);
  }
  EXPECT_TRUE(::GetModuleHandleW(L"kernel32.dll"));
  EXPECT_EQ(page.Text(L"LoadLibrary", {{L"dllfile", dir / L"absent.dll"}}), L"0");
}

TEST_F(ProcessMethods, EnvironmentAndTheHostProgram) {
  EXPECT_TRUE(page.Bool(L"SetEnvVar", {{L"varname", L"CORVANE_测试"}, {L"varvalue", L"值 1"}}));
  EXPECT_TRUE(page.Bool(L"EnvVarExists", {{L"varname", L"CORVANE_测试"}}));
  EXPECT_EQ(page.Text(L"GetEnvVar", {{L"varname", L"CORVANE_测试"}}), L"值 1");
  // GetEnvVar answers an empty text for a missing variable, so only EnvVarExists tells it apart
  // from an empty one.
  EXPECT_FALSE(page.Bool(L"EnvVarExists", {{L"varname", L"CORVANE_ABSENT"}}));
  EXPECT_EQ(page.Text(L"GetEnvVar", {{L"varname", L"CORVANE_ABSENT"}}), L"");

  const std::wstring exe = testing_support::ExePath();
  EXPECT_EQ(page.Text(L"CurrentProcessFile"), exe);
  EXPECT_EQ(page.Text(L"CurrentProcessFilename"), L"nimbrel_machine_tests.exe");
  EXPECT_EQ(page.Text(L"CurrentProcessPath"), ExeDir());
  // The path answer keeps its closing backslash and the folder answer does not.
  EXPECT_EQ(page.Text(L"CurrentProcessDir"), ExeDir().substr(0, ExeDir().size() - 1));
  EXPECT_EQ(page.Text(L"CurrentProcessId"), std::to_wstring(::GetCurrentProcessId()));

  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::wstring expected = L"[";
  // Starts at 1 because the answer leaves out the program itself. The arguments go in unescaped,
  // so the expected text is right only for arguments without quotes or backslashes.
  for (int i = 1; i < count; ++i)
    expected += (i > 1 ? L",\"" : L"\"") + std::wstring(argv[i]) + L"\"";
  ::LocalFree(argv);
  // The run needs at least one argument, or the comparison would only be with an empty list.
  ASSERT_GT(count, 1);
  EXPECT_EQ(page.Text(L"GetCommandLine"), expected + L"]");

  // The two names differ in nothing but case, so the rule on the file name must compare with case.
  EXPECT_TRUE(page.Bool(L"NeedAdminPrivileges", {{L"exefile", L"C:\\T\\MySetup.exe"}}));
  EXPECT_FALSE(page.Bool(L"NeedAdminPrivileges", {{L"exefile", L"C:\\T\\mysetup.exe"}}));
}

// The child restarts itself once; its second run records how it was started.
TEST(ProcessRestart, DISABLED_RestartChild) {
  const std::wstring folder = testing_support::EnvVar(L"CORVANE_RESTART_DIR");
  ASSERT_FALSE(folder.empty());
  // This file is what tells the two runs apart: the first finds it missing and writes it, the
  // second finds it there.
  if (!win::FileExists(folder + L"first.txt")) {
    // Has to be written before Restart is called, as this process may be ended at any moment after
    // that.
    ASSERT_TRUE(testing_support::WriteFileBytes(folder + L"first.txt",
                                                std::to_string(::GetCurrentProcessId())));
    PageCalls page;
    // The text "ignored" must not turn up in the second run's arguments, which are expected to be
    // those of this run.
    page.Call(L"Restart", {{L"cmdline", L"ignored"}});
    // Ended from outside by the command processor.
    pluginhost::PumpUntil([] { return false; });
    return;
  }
  // The arguments as the program reads them, one a line, then "|" and the process id.
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::string arguments;
  for (int i = 1; i < count; ++i) arguments += text::WideToUtf8(argv[i]) + "\n";
  ::LocalFree(argv);
  testing_support::WriteFileBytes(folder + L"second.txt",
                                  arguments + "|" + std::to_string(::GetCurrentProcessId()));
}

TEST(ProcessRestart, TheHostProgramIsEndedAndStartedAgainWithItsParameters) {
  testing_support::ScratchDir dir;
  // A folder argument ends in a backslash: quoted as is, it would escape its closing quote.
  win::UniqueHandle first(testing_support::StartTestInChild(
      "ProcessRestart.DISABLED_RestartChild", {.env = {{L"CORVANE_RESTART_DIR", dir.path()}},
                                               .arguments = L"\"C:\\Data Files\\\\\" last"}));
  ASSERT_TRUE(first);
  // The file appears only when the second run has read its arguments, so this waits for the new
  // process and the next line for the end of the old one.
  EXPECT_TRUE(pluginhost::PumpUntil([&] { return win::FileExists(dir / L"second.txt"); }));
  EXPECT_EQ(::WaitForSingleObject(first.get(), 10000), WAIT_OBJECT_0);
  const std::string second = testing_support::ReadFileBytes(dir / L"second.txt");
  EXPECT_EQ(second.substr(0, second.find('|')),
            "--gtest_also_run_disabled_tests\n--gtest_filter=ProcessRestart.DISABLED_RestartChild\n"
            "C:\\Data Files\\\nlast\n");
  // Different ids prove that a new process wrote the second file.
  EXPECT_NE(second.substr(second.find('|') + 1),
            testing_support::ReadFileBytes(dir / L"first.txt"));
}

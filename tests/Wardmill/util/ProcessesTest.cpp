// Ending the processes of a program file: a fixed exit code, and a bounded effort against a
// program that keeps coming back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Wardmill/support/DaemonTestSupport.h"
#include "Win/Handle.h"
#include "util/Processes.h"

namespace wardmill {
namespace {

using namespace wardmill_test;

TEST(DaemonProcesses, KilledProcessGetsTheFixedExitCode) {
  Sandbox box;
  const std::wstring program = box.Root() + L"任务\\Tamberkbgup.exe";
  PlaceFake(L"fake_holder.exe", program);
  Holder process(program);
  ASSERT_TRUE(process);
  DWORD id = 0;
  ASSERT_TRUE(FindProcessByPath(program, id));
  EXPECT_EQ(id, ::GetProcessId(process.get()));

  const KillResult result = KillAllProcessByFile(program);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(WaitExit(process.get()), kKilledExitCode);
  EXPECT_FALSE(FindProcessByPath(program, id));
}

TEST(DaemonProcesses, ProgramThatKeepsComingBackIsGivenUp) {
  Sandbox box;
  const std::wstring program = box.Root() + L"ZQEnvPluginloader.exe";
  PlaceFake(L"fake_holder.exe", program);
  // More copies running than the limit allows ends: to the daemon this looks like a program
  // that comes back every time it is ended (as under a watchdog), without depending on timing.
  std::vector<std::unique_ptr<Holder>> copies;
  for (int i = 0; i < 4; ++i) {
    copies.push_back(std::make_unique<Holder>(program));
    ASSERT_TRUE(*copies.back());
  }
  const KillResult result = KillAllProcessByFile(program, {5000, 3, 0});
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find(L"KillAllProcessbyFile [" + program + L"] GetLastErr"),
            std::wstring::npos);
  DWORD id = 0;
  EXPECT_TRUE(FindProcessByPath(program, id));  // the fourth is left running
}

TEST(DaemonProcesses, OnlyProgramsAreActedOn) {
  EXPECT_TRUE(KillAllProcessByFile(L"C:\\x\\notes.txt").ok);
  EXPECT_TRUE(KillAllProcessByFile(L"").ok);
  EXPECT_EQ(FileVersionText(L"C:\\no\\such.dll"), L"0.0.0.0");
  wchar_t system[MAX_PATH];
  ::GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(FileVersionText(std::wstring(system) + L"\\kernel32.dll").substr(0, 1), L"V");
}

}  // namespace
}  // namespace wardmill

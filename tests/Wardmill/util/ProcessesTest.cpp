// Ending the processes of a program file: a fixed exit code, and a bounded effort against a
// program that keeps coming back.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "DaemonTestSupport.h"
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

TEST(DaemonProcesses, RespawningProgramIsGivenUp) {
  Sandbox box;
  const std::wstring program = box.Root() + L"ZQEnvPluginloader.exe";
  PlaceFake(L"fake_holder.exe", program);
  // A watchdog that starts the program again whenever it ends.
  std::atomic<bool> stop{false};
  std::atomic<int> starts{0};
  std::thread watchdog([&] {
    while (!stop) {
      Holder p(program);
      if (!p) break;
      ++starts;
      while (!stop && ::WaitForSingleObject(p.get(), 50) == WAIT_TIMEOUT) {
      }
    }
  });
  while (starts == 0) ::Sleep(20);
  const KillResult result = KillAllProcessByFile(program, {5000, 3, 200});
  stop = true;
  watchdog.join();
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find(L"KillAllProcessbyFile [" + program + L"] GetLastErr"),
            std::wstring::npos);
  EXPECT_GE(starts.load(), 3);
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

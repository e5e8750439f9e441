#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <windows.h>

#include "Win/Ansi.h"
#include "Win/ProcessInfo.h"
#include "support/TestSupport.h"

using namespace testing_support;

TEST(ProcessInfo, ExePathOfOwnAndUnknownProcess) {
  EXPECT_TRUE(win::WideEqualsNoCase(win::ProcessIdToExePath(::GetCurrentProcessId()), ExePath()));
  EXPECT_EQ(win::ProcessIdToExePath(0xFFFFFFF0), L"");
  EXPECT_FALSE(win::GetUILanguageName().empty());
}

TEST(ProcessInfo, DISABLED_ChildTerminatesItself) {
  win::TerminateSelf();
  ::ExitProcess(7);  // not reached when the termination worked
}

TEST(ProcessInfo, TerminateSelfEndsWithExitCodeMinusOne) {
  EXPECT_EQ(RunTestInChild("ProcessInfo.DISABLED_ChildTerminatesItself"), 0xFFFFFFFFu);
}

// The child-process helper of the tests: a filter that runs nothing (gtest then exits 0) fails
// the calling test instead of passing for it.
TEST(ChildProcessHelper, AFilterThatRunsNoTestFailsTheCaller) {
  std::optional<DWORD> code = 0;
  EXPECT_NONFATAL_FAILURE(code = RunTestInChild("ProcessInfo.DISABLED_NoSuchChild"),
                          "did not run ProcessInfo.DISABLED_NoSuchChild (it ran: nothing)");
  EXPECT_FALSE(code.has_value());
}

#include "Win/SharedWordLock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "support/TestSupport.h"

using namespace testing_support;

namespace {

std::wstring LockName() {
  return L"SharedWordLockTest_" + std::to_wstring(::GetCurrentProcessId());
}

std::wstring ParentLockName() { return L"SharedWordLockTest_" + EnvVar(L"LOCK_TEST_PARENT"); }

ChildOptions WithParent() {
  ChildOptions child;
  child.env = {{L"LOCK_TEST_PARENT", std::to_wstring(::GetCurrentProcessId())}};
  return child;
}

}  // namespace

TEST(SharedWordLock, DISABLED_ChildFindsTheLockHeld) {
  win::SharedWordLock lock(ParentLockName());
  EXPECT_FALSE(lock.Acquire(100)) << "the parent holds it and still runs";
}

TEST(SharedWordLock, DISABLED_ChildEndsHoldingTheLock) {
  win::SharedWordLock lock(ParentLockName());
  ASSERT_TRUE(lock.Acquire(0));
}

// Another process waits while the holder runs; a holder that ended without releasing (a writer
// that died inside its line) does not keep the lock from the others.
TEST(SharedWordLock, ExcludesOtherProcessesAndOutlivesAnEndedHolder) {
  win::SharedWordLock lock(LockName());
  ASSERT_TRUE(lock.Acquire(0));
  EXPECT_EQ(RunTestInChild("SharedWordLock.DISABLED_ChildFindsTheLockHeld", WithParent()), 0u);
  lock.Release();

  EXPECT_EQ(RunTestInChild("SharedWordLock.DISABLED_ChildEndsHoldingTheLock", WithParent()), 0u);
  EXPECT_FALSE(lock.Acquire(0)) << "the child left the lock taken";
  EXPECT_TRUE(lock.Acquire(60000)) << "taken over from the ended child";
  lock.Release();
  EXPECT_TRUE(lock.Acquire(0));
  lock.Release();
}

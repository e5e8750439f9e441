// Shared blocks between processes: one creates and zero-fills, the other opens and answers.
#include <gtest/gtest.h>

#include <cstring>

#include "Win/Ansi.h"
#include "shell/ShareMem.h"
#include "support/TestSupport.h"

namespace {

constexpr std::uint32_t kRequest = 0x12345678;
constexpr std::uint32_t kAnswer = 0x87654321;
constexpr std::size_t kTextOffset = 205;  // records place texts at unaligned offsets
constexpr std::size_t kBusyOffset = 1000;

// The process id keeps test programs running at the same time from opening each other's blocks.
std::string UniqueName(const char* what) {
  return std::string("shell_test_") + what + "_" + std::to_string(::GetCurrentProcessId());
}

std::uint32_t ReadU32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void WriteU32(unsigned char* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

std::string ReadText(const unsigned char* p) { return reinterpret_cast<const char*>(p); }
// The terminator is copied too, because ReadText relies on it to find the end.
void WriteText(unsigned char* p, const std::string& t) { std::memcpy(p, t.c_str(), t.size() + 1); }

// The parent passes the block's name to its child in this variable.
std::string BlockOfParent() {
  return win::WideToAnsi(testing_support::EnvVar(L"SHELL_TEST_BLOCK"));
}

}  // namespace

// The parent holds the lock from before the request is written until the answer has been read. The
// child answers without the lock and reports through the event.
TEST(ShareMem, TwoProcessesExchangeABlockWithLockAndEvent) {
  const std::string name = UniqueName("exchange");
  shell::TShareMem block(name, false);
  ASSERT_TRUE(block.OpenMap()) << win::WideToAnsi(block.FsErr());
  EXPECT_TRUE(block.IsCreater());
  unsigned char* data = block.pData();
  EXPECT_EQ(data[0], 0);
  // The first and last bytes stand for the whole block being zero-filled.
  EXPECT_EQ(data[shell::TShareMem::kBlockSize - 1], 0);

  ASSERT_TRUE(block.LockMap(3000));
  // Cleared before the child starts, so that an earlier signal cannot pass for its answer.
  block.ReSetKqEvent();
  WriteU32(data, kRequest);
  WriteText(data + kTextOffset, win::WideToAnsi(L"请求"));
  win::UniqueHandle child(
      testing_support::StartTestInChild("ShareMem.DISABLED_AnswerOneRequest",
                                        {.env = {{L"SHELL_TEST_BLOCK", win::AnsiToWide(name)}}}));
  ASSERT_TRUE(child);
  ASSERT_TRUE(block.WaitEvent(30000));
  EXPECT_EQ(ReadU32(data), kAnswer);
  EXPECT_EQ(ReadText(data + kTextOffset), win::WideToAnsi(L"应答"));
  EXPECT_EQ(data[kBusyOffset], 1) << "the child took a lock the requester held";
  block.unLockMap();

  // Failures of the child's own expectations reach this test only through its exit code.
  EXPECT_EQ(testing_support::WaitForChild(child.get(), "ShareMem.DISABLED_AnswerOneRequest"), 0u);
}

TEST(ShareMem, DISABLED_AnswerOneRequest) {
  shell::TShareMem block(BlockOfParent(), false);
  ASSERT_TRUE(block.OpenMap());
  EXPECT_FALSE(block.IsCreater());  // opened, so the request is still there
  unsigned char* data = block.pData();
  EXPECT_EQ(ReadU32(data), kRequest);
  EXPECT_EQ(ReadText(data + kTextOffset), win::WideToAnsi(L"请求"));
  // With a timeout of 0 the attempt fails at once while the parent holds the lock, and 1 is stored
  // for the parent to check.
  data[kBusyOffset] = block.LockMap(0) ? 0 : 1;
  WriteU32(data, kAnswer);
  WriteText(data + kTextOffset, win::WideToAnsi(L"应答"));
  // Signalled last, because the parent reads the block as soon as its wait returns.
  block.SetKqEvent();
}

TEST(ShareMem, MutexOfAnEndedHolderCountsAsAcquired) {
  const std::string name = UniqueName("abandoned");
  // Created before the child runs: Windows discards a named mutex with its last handle, and a
  // newly made one would not show the abandoned state.
  shell::TShareMem block(name, false);
  EXPECT_EQ(
      testing_support::RunTestInChild("ShareMem.DISABLED_LockAndEnd",
                                      {.env = {{L"SHELL_TEST_BLOCK", win::AnsiToWide(name)}}}),
      0u);
  ASSERT_TRUE(block.LockMap(30000));
  block.unLockMap();
  // Once released, the mutex behaves normally again and is taken without waiting.
  ASSERT_TRUE(block.LockMap(0));
  block.unLockMap();
}

TEST(ShareMem, DISABLED_LockAndEnd) {
  shell::TShareMem block(BlockOfParent(), false);
  ASSERT_TRUE(block.LockMap(0));
  ::ExitProcess(0);  // ends while holding the mutex: no destructor releases it
}

// The second constructor argument selects manual reset. With false a successful wait uses up the
// signal, so the next wait fails; with true the signal stays and both waits succeed.
TEST(ShareMem, WaitEventIsTrueOnlyForASignalledEvent) {
  shell::TShareMem autoReset(UniqueName("auto"), false);
  EXPECT_FALSE(autoReset.WaitEvent(0));
  autoReset.SetKqEvent();
  EXPECT_TRUE(autoReset.WaitEvent(0));
  EXPECT_FALSE(autoReset.WaitEvent(0));
  autoReset.SetKqEvent();
  autoReset.ReSetKqEvent();
  EXPECT_FALSE(autoReset.WaitEvent(0));

  shell::TShareMem manual(UniqueName("manual"), true);
  manual.SetKqEvent();
  EXPECT_TRUE(manual.WaitEvent(0));
  EXPECT_TRUE(manual.WaitEvent(0));
  // A wait that fails is not a signal.
  manual.Destroy();
  EXPECT_FALSE(manual.WaitEvent(0));
  EXPECT_FALSE(manual.LockMap(0));
}

// Opening an open block again returns true and changes neither the view's address nor its
// contents. A second object with the same name has no view until its own OpenMap, and then finds
// the 7 because only the creator zero-fills.
TEST(ShareMem, SecondOpenKeepsViewAndContents) {
  const std::string name = UniqueName("twice");
  shell::TShareMem first(name, false);
  ASSERT_TRUE(first.OpenMap());
  unsigned char* view = first.pData();
  view[42] = 7;
  ASSERT_TRUE(first.OpenMap());
  EXPECT_EQ(first.pData(), view);
  EXPECT_EQ(first.FsErr(), L"");

  shell::TShareMem second(name, false);
  EXPECT_EQ(second.pData(), nullptr);
  ASSERT_TRUE(second.OpenMap());
  EXPECT_FALSE(second.IsCreater());
  EXPECT_EQ(second.pData()[42], 7);
}

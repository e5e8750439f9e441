/*
 * Exercises a named memory block shared between processes and the event that goes with it. The
 * parent creates the block, writes a text and uses up the event's initial signal, then runs a
 * disabled test in a child process. The child opens the block by a name passed in its environment,
 * answers in the same memory and signals back. The other tests cover reopening with a different
 * size, the event's name, read-only access and the reference held on an attachment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Win/Handle.h"
#include "Win/ShareMemFile.h"
#include "support/TestSupport.h"

namespace {

using testing_support::EnvVar;
using testing_support::RunTestInChild;

constexpr DWORD kReadWrite = win::kShareMemRead | win::kShareMemWrite;

// The process id keeps simultaneous runs apart. A child would compute a different name, so it has
// to be given the parent's.
std::wstring UniqueBlockName(const wchar_t* tag) {
  return L"nimpub_block_" + std::wstring(tag) + L"_" + std::to_wstring(::GetCurrentProcessId());
}

TEST(ShareMemFile, TwoProcessesShareTheBlockAndItsEvent) {
  const std::wstring name = UniqueBlockName(L"shared");
  auto block = win::NewShareMemoryFile(name, kReadWrite, 4096);
  EXPECT_FALSE(block->AlreadyExists());
  EXPECT_EQ(block->Name(), name);
  EXPECT_EQ(block->Size(), 4096u);
  const char* bytes = static_cast<const char*>(block->Memory());
  EXPECT_EQ(std::count(bytes, bytes + 4096, 0), 4096);
  std::strcpy(static_cast<char*>(block->Memory()), "from parent");

  // The event starts set: the first wait consumes it, the next finds nothing.
  EXPECT_TRUE(block->WaitFor(0));
  EXPECT_FALSE(block->WaitFor(0));

  const auto code =
      RunTestInChild("ShareMemFile.DISABLED_ChildAnswersInTheBlock", {{{L"NIMPUB_BLOCK", name}}});
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0u);
  // Offset 100 lies beyond the 12 bytes of "from parent" with its terminator, so neither text
  // overwrites the other.
  EXPECT_STREQ(bytes + 100, "from child");
  EXPECT_TRUE(block->WaitFor(0));  // the child's Signal
}

TEST(ShareMemFile, DISABLED_ChildAnswersInTheBlock) {
  auto block = win::NewShareMemoryFile(EnvVar(L"NIMPUB_BLOCK"), kReadWrite, 4096);
  ASSERT_TRUE(block->AlreadyExists());
  char* bytes = static_cast<char*>(block->Memory());
  ASSERT_STREQ(bytes, "from parent");  // an existing block is not cleared
  std::strcpy(bytes + 100, "from child");
  ASSERT_TRUE(block->Signal());
}

TEST(ShareMemFile, SecondOpenerAskingForMoreThanTheBlockHoldsGetsTheCreationError) {
  const std::wstring name = UniqueBlockName(L"small");
  auto first = win::NewShareMemoryFile(name, kReadWrite, 4096);
  EXPECT_THROW(win::NewShareMemoryFile(name, kReadWrite, 65536), win::ShareMemFileError);
  auto same = win::NewShareMemoryFile(name, kReadWrite, 4096);
  EXPECT_TRUE(same->AlreadyExists());
  // Size reports the 16 bytes asked for, not the 4096 the block holds.
  auto smaller = win::NewShareMemoryFile(name, win::kShareMemRead, 16);
  EXPECT_EQ(smaller->Size(), 16u);
}

TEST(ShareMemFile, GlobalNameKeepsItsEventInTheLocalNamespace) {
  const std::wstring name = L"Global\\" + UniqueBlockName(L"global");
  EXPECT_EQ(win::ShareMemEventName(name), L"sharemem_Global_" + UniqueBlockName(L"global"));
  auto block = win::NewShareMemoryFile(name, kReadWrite, 64);
  // OpenEventW never creates an event, so success shows that the block made it under this name.
  win::UniqueHandle event(::OpenEventW(SYNCHRONIZE, FALSE, win::ShareMemEventName(name).c_str()));
  EXPECT_TRUE(event);
}

TEST(ShareMemFile, NewReadOnlyBlockOpensWithoutWriting) {
  auto block = win::NewShareMemoryFile(UniqueBlockName(L"readonly"), win::kShareMemRead, 4096);
  EXPECT_FALSE(block->AlreadyExists());
  EXPECT_NE(block->Memory(), nullptr);
}

// Counts its references, so the test sees when the block lets go of it.
struct Counted : IUnknown {
  // Starts at 1 for the test's own reference; Release only counts, since the objects live on the
  // stack.
  LONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(ShareMemFile, AttachmentIsHeldUntilReplacedOrTheObjectEnds) {
  Counted a, b;
  {
    auto block = win::NewShareMemoryFile(UniqueBlockName(L"attach"), kReadWrite, 64);
    block->SetAttachment(&a);
    EXPECT_EQ(a.refs, 2);
    block->SetAttachment(&b);
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(block->GetAttachment(), &b);
  }
  // Back from 2 to 1 when the block ended, so GetAttachment left no extra reference behind.
  EXPECT_EQ(b.refs, 1);
}

}  // namespace

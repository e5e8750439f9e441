// The browser side's writer of synchronous replies in a real reply block: only reply blocks are
// written, only for the call the render side waits for, and a long reply is cut to the block on
// a character boundary.
#include <gtest/gtest.h>

#include <cstring>

#include "bridge/ReplyBlock.h"
#include "shell/ShareMem.h"

using namespace bridge;

namespace {

// A reply block of this test alone, as the render side lays it out while it waits for `seq`.
struct RenderSideBlock {
  explicit RenderSideBlock(std::uint32_t seq)
      : name(ReplyBlockName(::GetCurrentProcessId()) + "9"), mem(name, false) {
    EXPECT_TRUE(mem.OpenMap());
    std::memcpy(mem.pData() + kAwaitedSeqOffset, &seq, 4);
  }
  std::uint32_t ReplySeq() const {
    std::uint32_t v;
    std::memcpy(&v, mem.pData() + kReplySeqOffset, 4);
    return v;
  }
  std::string Text() const { return reinterpret_cast<const char*>(mem.pData() + kReplyTextOffset); }
  std::string name;
  shell::TShareMem mem;
};

}  // namespace

TEST(ReplyBlock, OnlyTheAwaitedCallOfAReplyBlockIsAnswered) {
  RenderSideBlock block(5);
  TReplyWriter writer;
  using Result = TReplyWriter::Result;
  EXPECT_EQ(writer.Write("kqWebBrowserShareMemKey", "x"), Result::NotABlock);
  // That call gave up.
  EXPECT_EQ(writer.Write(ReplyEventName(block.name, 4), "stale"), Result::NotAwaited);
  EXPECT_EQ(block.Text(), "");
  EXPECT_EQ(writer.Write(ReplyEventName(block.name, 5), "answer"), Result::Written);
  EXPECT_EQ(block.Text(), "answer");
  EXPECT_EQ(block.ReplySeq(), 5u);
  EXPECT_TRUE(block.mem.WaitEvent(0));
}

TEST(ReplyBlock, ALongReplyIsCutOnACharacterBoundary) {
  RenderSideBlock block(1);
  // One byte short of the capacity, then a double-byte character that would not fit whole.
  std::string text(kReplyCapacity - 1, 'a');
  text += "\xC4\xE3tail";
  TReplyWriter writer;
  ASSERT_EQ(writer.Write(ReplyEventName(block.name, 1), text), TReplyWriter::Result::Written);
  const std::string stored = block.Text();
  EXPECT_EQ(stored.size(), kReplyCapacity - 1);
  EXPECT_EQ(stored, text.substr(0, kReplyCapacity - 1));
}

// A synchronous page call waits 30 s for the block's lock and 30 s for its reply unless the
// process was given other limits.
TEST(ReplyBlock, SyncCallsWaitThirtySecondsForTheLockAndForTheReply) {
  const SyncCallLimits limits = CurrentSyncCallLimits();
  EXPECT_EQ(limits.lockMs, 30000u);
  EXPECT_EQ(limits.replyMs, 30000u);
}

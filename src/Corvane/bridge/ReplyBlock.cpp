#include "bridge/ReplyBlock.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace bridge {
namespace {

std::mutex gLimitsLock;
SyncCallLimits gLimits;

std::atomic<std::uint32_t> gLastSeq{0};

std::uint32_t NextSeq() {
  for (;;) {
    const std::uint32_t seq = ++gLastSeq;
    if (seq != 0) return seq;
  }
}

void WriteU32(unsigned char* at, std::uint32_t v) { std::memcpy(at, &v, sizeof v); }

std::uint32_t ReadU32(const unsigned char* at) {
  std::uint32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

}  // namespace

SyncCallLimits CurrentSyncCallLimits() {
  std::lock_guard lock(gLimitsLock);
  return gLimits;
}

void SetSyncCallLimits(const SyncCallLimits& limits) {
  std::lock_guard lock(gLimitsLock);
  gLimits = limits;
}

TSyncReplyBlock::TSyncReplyBlock(std::string blockName) : mem_(blockName, false) {}

TSyncReplyBlock::Begin TSyncReplyBlock::BeginCall(std::uint32_t lockMs) {
  if (!mem_.LockMap(lockMs)) return Begin::LockTimeout;
  if (!mem_.OpenMap()) {
    mem_.unLockMap();
    return Begin::NotMapped;
  }
  return Begin::Locked;
}

std::string TSyncReplyBlock::PrepareCall() {
  seq_ = NextSeq();
  WriteU32(mem_.pData() + kAwaitedSeqOffset, seq_);
  // The event is not reset here: a signal left by an older call's late reply only makes
  // AwaitReply look at the block once more, while a reset would cost a system call per call.
  return ReplyEventName(mem_.Name(), seq_);
}

std::optional<std::string> TSyncReplyBlock::AwaitReply(std::uint32_t replyMs) {
  const ULONGLONG deadline = ::GetTickCount64() + replyMs;
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    const DWORD left = now >= deadline ? 0 : DWORD(deadline - now);
    if (!mem_.WaitEvent(left)) return std::nullopt;
    const unsigned char* data = mem_.pData();
    std::atomic_thread_fence(std::memory_order_acquire);
    if (ReadU32(data + kReplySeqOffset) != seq_) continue;  // a late reply of an older call
    const char* text = reinterpret_cast<const char*>(data + kReplyTextOffset);
    return std::string(text, ::strnlen(text, kMaxReplyBytes));
  }
}

void TSyncReplyBlock::EndCall() { mem_.unLockMap(); }

TReplyWriter::Result TReplyWriter::Write(const std::string& replyEventName,
                                         const std::string& ansiText) {
  auto target = ParseReplyEventName(replyEventName);
  if (!target) return Result::NotABlock;
  if (!mem_ || mem_->Name() != target->blockName) {
    // The page now runs in another render process: answer in that process's block.
    mem_ = std::make_unique<shell::TShareMem>(target->blockName, false);
  }
  if (!mem_->OpenMap()) return Result::NotMapped;
  unsigned char* data = mem_->pData();
  if (target->seq != 0 && ReadU32(data + kAwaitedSeqOffset) != target->seq)
    return Result::NotAwaited;
  const size_t n = Cp936CutLength(ansiText, kReplyCapacity);
  std::memcpy(data + kReplyTextOffset, ansiText.data(), n);
  data[kReplyTextOffset + n] = 0;
  std::atomic_thread_fence(std::memory_order_release);
  WriteU32(data + kReplySeqOffset, target->seq);
  mem_->SetKqEvent();
  return Result::Written;
}

}  // namespace bridge

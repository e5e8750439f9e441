#pragma once
// Both ends of a render process's reply block (real shared memory, its mutex and auto-reset
// event): the render side that waits for the reply of one synchronous page call at a time, and
// the browser side that writes replies into the block a call names.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bridge/ReplyProtocol.h"
#include "shell/ShareMem.h"

namespace bridge {

// The time limits every synchronous page call uses; tests shorten them. Any thread.
SyncCallLimits CurrentSyncCallLimits();
void SetSyncCallLimits(const SyncCallLimits& limits);

// Render side (FShareMem of a page-object handler). The block's mutex is held from BeginCall
// to EndCall, so calls of all pages of the render process wait for each other. Render thread.
class TSyncReplyBlock {
 public:
  explicit TSyncReplyBlock(std::string blockName);

  enum class Begin { Locked, LockTimeout, NotMapped };
  // Takes the lock; when the block cannot be mapped the lock is released again.
  Begin BeginCall(std::uint32_t lockMs);
  // Tags the next call: records it as the awaited one in the block, under the lock and before
  // the call is sent. Answers the reply event name to send.
  std::string PrepareCall();
  // Waits for the reply of the prepared call only: a signal for an older call (that timed out)
  // is passed over and the wait goes on for the time that remains. nullopt when the time ran
  // out or the wait failed.
  std::optional<std::string> AwaitReply(std::uint32_t replyMs);
  void EndCall();

 private:
  shell::TShareMem mem_;
  std::uint32_t seq_ = 0;
};

// Browser side (FRetDataMem of a frame). Main thread.
class TReplyWriter {
 public:
  enum class Result { Written, NotABlock, NotMapped, NotAwaited };
  // Writes the reply of the call `replyEventName` names: the text, cut to the block's capacity
  // on a character boundary, then the call's number, then signals the event. Nothing is
  // written for a name that is no reply block's, for a block that cannot be opened, or when the
  // render side no longer waits for that call (the page went on without it).
  Result Write(const std::string& replyEventName, const std::string& ansiText);
  // The block replies go to now (null before the first): a new one is opened when a page's
  // calls come from another render process. Its error text tells why it could not be opened.
  const shell::TShareMem* Block() const { return mem_.get(); }

 private:
  std::unique_ptr<shell::TShareMem> mem_;
};

}  // namespace bridge

#pragma once
// The protocol of synchronous page calls over a render process's reply block: the block's name,
// how one call is tagged, where the reply lies and how a reply text is cut to fit. Pure code:
// builds natively too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bridge {

// Every reply block is named by this prefix and the decimal id of its render process.
inline constexpr std::string_view kReplyBlockPrefix = "EVT_SyncCallFun_";
// The reply text: zero-terminated ANSI from this offset of the block.
inline constexpr std::size_t kReplyTextOffset = 205;
// Whose reply the block holds: the browser side writes the call's number here after the text.
inline constexpr std::size_t kReplySeqOffset = 0;
// The call the render side waits for: written by the render side before it sends the call, so
// that a reply of an older call that arrives late is dropped instead of overwriting the block.
inline constexpr std::size_t kAwaitedSeqOffset = 4;
// The reader takes at most this many bytes of reply text (the terminator fits in the block).
inline constexpr std::size_t kMaxReplyBytes = 5242881;
// What the writer may put there: the longest text the reader takes, without its terminator.
inline constexpr std::size_t kReplyCapacity = kMaxReplyBytes - 1;

// Texts a synchronous page call gives when it got no reply.
std::wstring LockTimeoutText();   // "ShareMem加锁超时!"
std::wstring ReplyTimeoutText();  // "等数据返回超时!"

// Time limits of one synchronous page call, in milliseconds.
struct SyncCallLimits {
  std::uint32_t lockMs = 30000;   // for the block's lock
  std::uint32_t replyMs = 30000;  // for the reply
};

// "EVT_SyncCallFun_" + process id.
std::string ReplyBlockName(std::uint32_t processId);

// The reply event name a call sends: the block's name, "#" and the call's number (not 0).
std::string ReplyEventName(std::string_view blockName, std::uint32_t seq);

struct ReplyTarget {
  std::string blockName;  // "EVT_SyncCallFun_" + digits
  std::uint32_t seq = 0;  // 0 when the name carries none
};
// Reads a reply event name. Only names of reply blocks are accepted: the prefix, 1 to 10
// digits, optionally "#" and the call's number (1 to 10 digits, not 0); nothing else.
std::optional<ReplyTarget> ParseReplyEventName(std::string_view name);

// The longest prefix of `ansi` (code page 936) of at most `capacity` bytes that ends on a
// character boundary: a lead byte (0x81..0xFE) is never kept without its trail byte.
std::size_t Cp936CutLength(std::string_view ansi, std::size_t capacity);

}  // namespace bridge

/*
 * Builds the names that tie a synchronous call to its reply block, parses them back strictly, and
 * measures how much of a reply fits. Block "EVT_SyncCallFun_1234" and call 7 give
 * "EVT_SyncCallFun_1234#7", which parses back to the same two values.
 */
#include "bridge/ReplyProtocol.h"

#include <algorithm>

namespace bridge {
namespace {

// Parses 1 to 10 decimal digits into a 32-bit value; nullopt for anything else.
std::optional<std::uint32_t> ParseDigits(std::string_view s) {
  if (s.empty() || s.size() > 10) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + std::uint64_t(c - '0');
  }
  // Ten digits reach at most 9999999999, which a 64-bit value holds, so one range check at the end
  // is enough: 4294967295 passes and 4294967296 does not.
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return std::uint32_t(v);
}

}  // namespace

std::wstring LockTimeoutText() { return L"ShareMem加锁超时!"; }
std::wstring ReplyTimeoutText() { return L"等数据返回超时!"; }

std::string ReplyBlockName(std::uint32_t processId) {
  return std::string(kReplyBlockPrefix) + std::to_string(processId);
}

std::string ReplyEventName(std::string_view blockName, std::uint32_t seq) {
  return std::string(blockName) + "#" + std::to_string(seq);
}

std::optional<ReplyTarget> ParseReplyEventName(std::string_view name) {
  if (name.substr(0, kReplyBlockPrefix.size()) != kReplyBlockPrefix) return std::nullopt;
  std::string_view rest = name.substr(kReplyBlockPrefix.size());
  const size_t hash = rest.find('#');
  if (!ParseDigits(rest.substr(0, hash))) return std::nullopt;
  ReplyTarget target;
  target.blockName =
      std::string(name.substr(0, kReplyBlockPrefix.size() + std::min(hash, rest.size())));
  if (hash != std::string_view::npos) {
    auto seq = ParseDigits(rest.substr(hash + 1));
    if (!seq || *seq == 0) return std::nullopt;
    target.seq = *seq;
  }
  return target;
}

std::size_t Cp936CutLength(std::string_view ansi, std::size_t capacity) {
  std::size_t i = 0;
  while (i < ansi.size()) {
    const auto c = static_cast<unsigned char>(ansi[i]);
    // Bytes 41 B0 A1 with capacity 2 give 1: the pair would end at 3, so it is left out whole.
    const std::size_t width = (c >= 0x81 && c <= 0xFE && i + 1 < ansi.size()) ? 2 : 1;
    if (i + width > capacity) break;
    i += width;
  }
  return i;
}

}  // namespace bridge

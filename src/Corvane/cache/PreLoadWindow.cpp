/*
 * Answers two timing questions of pre-loading from values the caller supplies and keeps.
 */
#include "cache/PreLoadWindow.h"

namespace cache {

bool TakePreLoad(bool canPreLoad, bool bufferDisabled, std::uint32_t now,
                 std::uint32_t& windowStart) {
  if (bufferDisabled) return false;
  // The window's start is left as it is here.
  if (canPreLoad) return true;
  // The unsigned difference survives the wrap: from 0xFFFFFF00 to 0x100 is 512 ms, still inside
  // the window.
  if (now - windowStart >= kPreLoadWindowMs) return false;
  windowStart = now;
  return true;
}

bool PreLoadNoticeDue(std::uint32_t now, std::uint32_t lastOfRequest, std::uint32_t lastInProcess) {
  return now - lastOfRequest >= kPreLoadNoticeEveryMs &&
         now - lastInProcess >= kPreLoadNoticeEveryMs;
}

}  // namespace cache

/*
 * Keeps the atomic load values as statics inside their functions, so each is built on first use,
 * and callers read and write it through the returned reference. The note of the http switch is a
 * text and therefore sits behind a mutex.
 */
#include "cache/LoadState.h"

#include <mutex>

#include "Text/Utf.h"

namespace cache {
namespace {

std::mutex gLock;
std::wstring gSwitchAskedFor;  // under gLock; "" when none

}  // namespace

std::atomic<unsigned>& LoadEndThresholdMs() {
  static std::atomic<unsigned> ms{kDefaultLoadEndThresholdMs};
  return ms;
}

std::atomic<int>& ServedResourceCount() {
  static std::atomic<int> count{0};
  return count;
}

std::atomic<bool>& FirstLoad() {
  static std::atomic<bool> first{true};
  return first;
}

void NoteSwitchAskedFor(const std::wstring& url) {
  std::lock_guard lock(gLock);
  gSwitchAskedFor = url;
}

bool TakeSwitchAskedFor(const std::wstring& url) {
  std::lock_guard lock(gLock);
  // A note for another URL stays in place for its own taker.
  if (gSwitchAskedFor.empty() || !text::WideEqualsNoCase(gSwitchAskedFor, url)) return false;
  gSwitchAskedFor.clear();
  return true;
}

void ForgetSwitchAsked() {
  std::lock_guard lock(gLock);
  gSwitchAskedFor.clear();
}

}  // namespace cache

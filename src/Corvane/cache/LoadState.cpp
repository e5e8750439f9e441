#include "cache/LoadState.h"

#include <mutex>

#include "Text/Utf.h"

namespace cache {
namespace {

std::mutex gLock;
NativeHandlerMaker gNative;
std::wstring gSwitchAskedFor;  // under gLock; "" when none

OfflineCacheHooks Defaults() {
  OfflineCacheHooks h;
  h.networkReachable = [] { return true; };
  h.setNetworkReachable = [](bool) {};
  h.loadCount = [] { return 0; };
  h.loadErrorCount = [] { return 0; };
  h.countLoadError = [] {};
  h.clearCache = [] {};
  h.resetAutoSave = [] {};
  h.shutSaveQueue = [](const std::wstring&) {};
  h.disableBuffer = [] {};
  h.asyncSave = [] {};
  h.forceSave = [] {};
  h.checkHttps = [](const std::wstring&, HWND) {};
  return h;
}

OfflineCacheHooks& Hooks() {
  static OfflineCacheHooks hooks = Defaults();
  return hooks;
}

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
  if (gSwitchAskedFor.empty() || !text::WideEqualsNoCase(gSwitchAskedFor, url)) return false;
  gSwitchAskedFor.clear();
  return true;
}

void ForgetSwitchAsked() {
  std::lock_guard lock(gLock);
  gSwitchAskedFor.clear();
}

void SetNativeHandlerMaker(NativeHandlerMaker maker) {
  std::lock_guard lock(gLock);
  gNative = std::move(maker);
}

NativeHandlerMaker NativeHandler() {
  std::lock_guard lock(gLock);
  return gNative;
}

void SetOfflineCacheHooks(OfflineCacheHooks hooks) {
  OfflineCacheHooks d = Defaults();
  if (!hooks.networkReachable) hooks.networkReachable = d.networkReachable;
  if (!hooks.setNetworkReachable) hooks.setNetworkReachable = d.setNetworkReachable;
  if (!hooks.loadCount) hooks.loadCount = d.loadCount;
  if (!hooks.loadErrorCount) hooks.loadErrorCount = d.loadErrorCount;
  if (!hooks.countLoadError) hooks.countLoadError = d.countLoadError;
  if (!hooks.clearCache) hooks.clearCache = d.clearCache;
  if (!hooks.resetAutoSave) hooks.resetAutoSave = d.resetAutoSave;
  if (!hooks.shutSaveQueue) hooks.shutSaveQueue = d.shutSaveQueue;
  if (!hooks.disableBuffer) hooks.disableBuffer = d.disableBuffer;
  if (!hooks.asyncSave) hooks.asyncSave = d.asyncSave;
  if (!hooks.forceSave) hooks.forceSave = d.forceSave;
  if (!hooks.checkHttps) hooks.checkHttps = d.checkHttps;
  Hooks() = std::move(hooks);
}

const OfflineCacheHooks& OfflineCache() { return Hooks(); }

}  // namespace cache

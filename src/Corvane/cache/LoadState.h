#pragma once
// Process-wide values of the frames' load-end and failure handling, shared with the offline
// cache's resource handling: the load-end threshold, the count of resources handed to the
// engine, the first-load flag, and the hooks through which the frames reach the `native`
// scheme and the offline cache. Any thread.
#include <atomic>
#include <windows.h>

#include <functional>
#include <string>

#include "engine/CefResourceHandler.h"

namespace cache {

// The load-end notice waits this long after the last resource (100 ms once the start page
// failed and no http switch is possible).
inline constexpr unsigned kDefaultLoadEndThresholdMs = 1800;
std::atomic<unsigned>& LoadEndThresholdMs();
// Resources handed to the engine by the frames' routing and the cache.
std::atomic<int>& ServedResourceCount();
// Set at start; cleared by the first cache-save trigger.
std::atomic<bool>& FirstLoad();

// The start page's failed URL that the offline cache already answered with the http switch
// (2034). The cache notes it before it ends the request as a load error; the frame's load-error
// handling takes it and then raises no failure of its own (no offline page, no "OnLoadFailed"),
// whatever the network state became meanwhile; the switch's reload forgets a note no error
// took. Any thread.
void NoteSwitchAskedFor(const std::wstring& url);
bool TakeSwitchAskedFor(const std::wstring& url);
void ForgetSwitchAsked();

// The handler of a `native` request ("https://native//..." or "http://native//..."), made by the
// `native` scheme for the page's browser. I/O thread. None until the scheme is wired.
using NativeHandlerMaker = std::function<CefRefPtr<CefResourceHandler>(
    CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>)>;
void SetNativeHandlerMaker(NativeHandlerMaker maker);
NativeHandlerMaker NativeHandler();

// The offline cache's side of the frames: its network state and its load counters. The
// defaults (no cache wired) say the network is reachable and nothing was counted.
struct OfflineCacheHooks {
  std::function<bool()> networkReachable;
  std::function<void(bool)> setNetworkReachable;
  std::function<int()> loadCount;
  std::function<int()> loadErrorCount;
  std::function<void()> countLoadError;
  std::function<void()> clearCache;     // ClearRes
  std::function<void()> resetAutoSave;  // ResetAutoSaveRes
  // ShutSaveQueue: the gate cannot open in this load cycle (or only after a judgement that may
  // never come); `reason` goes to the log.
  std::function<void(const std::wstring& reason)> shutSaveQueue;
  std::function<void()> disableBuffer;  // DisableBuffer
  std::function<void()> asyncSave;      // asynSave
  std::function<void()> forceSave;      // ForceSaveRes
  // Checks whether the start page's https address answers again; posts 2035 (ok, length) to
  // the frame's window (TCheckUrlIsOk).
  std::function<void(const std::wstring& url, HWND frame)> checkHttps;
};
void SetOfflineCacheHooks(OfflineCacheHooks hooks);
const OfflineCacheHooks& OfflineCache();

}  // namespace cache

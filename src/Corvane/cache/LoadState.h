#pragma once
// Process-wide values of the frames' load-end and failure handling, shared with the offline
// cache's resource handling: the load-end threshold, the count of resources handed to the
// engine, the first-load flag and the note of an http switch the cache asked for. Any thread.
#include <atomic>
#include <string>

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

}  // namespace cache

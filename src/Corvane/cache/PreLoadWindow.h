#pragma once
// The pre-load window of a browser frame: while its first page shows, and for a short while
// after each cacheable request, requests of listed hosts are answered from the cache at once,
// without waiting for the network. Pure code (tick counts in, decisions out).
#include <cstdint>

namespace cache {

// The window lasts this long after its start (the cached load end, or the last request it took).
inline constexpr std::uint32_t kPreLoadWindowMs = 2500;

// Whether a cacheable request arriving at `now` pre-loads: always while the frame's first page
// shows (`canPreLoad`), else inside the window, which the request then moves on to `now`; never
// while buffering is off. Tick counts wrap: only their unsigned differences count.
bool TakePreLoad(bool canPreLoad, bool bufferDisabled, std::uint32_t now,
                 std::uint32_t& windowStart);

// While the first page loads, the data arriving for a network request extends the frame's window
// (message 2224), at most this often for the request and in the whole process: enough to keep the
// window open without flooding the frame with messages.
inline constexpr std::uint32_t kPreLoadNoticeEveryMs = 1300;

// Whether such a notice may go at `now`, given the last one of the request and of the process.
bool PreLoadNoticeDue(std::uint32_t now, std::uint32_t lastOfRequest, std::uint32_t lastInProcess);

}  // namespace cache

#pragma once
// The small HTTP threads of the cache and UrlRequest: TGetHostVersion (a GET whose answer a
// waiting caller collects) and TCheckUrlIsOk (a GET whose outcome is posted to a window). Both
// free themselves when done and hold the library while they run (win::StartHeldThread).
#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace cache {

// What a TGetHostVersion thread leaves for its caller. Shared by the caller and the thread and
// freed by whichever lets go last: a thread that ends after its caller stopped waiting writes
// into its own reply, never into a later request's.
struct HostReply {
  std::mutex lock;
  bool ok = false;  // the GET succeeded (a failure also ends the wait, with nothing to show)
  std::wstring text;
};

struct ReplyOutcome {
  bool ok = false;
  std::wstring text;
};

// Starts a TGetHostVersion thread for `url` and waits for its answer in 5 ms steps, handling
// the calling thread's window messages in between (the caller is the main thread and keeps its
// message loop alive). nullopt when no answer came within `timeoutMs`. Any thread.
std::optional<ReplyOutcome> GetAndWait(const std::wstring& url, DWORD timeoutMs);

// UrlRequest waits at least this long: a caller's shorter time-out would give up on answers a
// slow first connection still brings.
inline constexpr DWORD kUrlRequestMinWaitMs = 3000;
DWORD UrlRequestWaitMs(int timeoutMs);

// TCheckUrlIsOk: GETs `url` on a thread of its own and posts `message` to `window` with WParam 1
// on success (else 0) and LParam the length of the answer. Any thread.
void StartCheckUrlIsOk(const std::wstring& url, UINT message, HWND window);

}  // namespace cache

/*
 * Queued calls collect in a deque under the lock, and one posted message makes the owning thread
 * take the whole batch and run it in order.
 */
#include "MainThreadQueue.h"

#include <utility>

#include "Win/BoundaryGuard.h"

namespace nimbrel::workers {
namespace {

// The wake-up of the queue's window: run what was queued.
constexpr UINT kWmRunQueued = WM_APP + 1;

}  // namespace

MainThreadQueue::MainThreadQueue()
    : thread_(::GetCurrentThreadId()), window_(CreateMessageOnlyWindow(this)) {}

MainThreadQueue::~MainThreadQueue() { DestroyHiddenWindow(window_); }

void MainThreadQueue::Run(std::function<void()> call) {
  if (::GetCurrentThreadId() == thread_) {
    RunDue();  // what other threads queued came first
    call();
    return;
  }
  bool wake = false;
  {
    std::lock_guard guard(lock_);
    calls_.push_back(std::move(call));
    // Only the call that turns the flag from false to true posts: three calls queued before the
    // batch is taken cost one message.
    wake = !std::exchange(wakePosted_, true);
  }
  if (wake && !::PostMessageW(window_, kWmRunQueued, 0, 0)) {
    std::lock_guard guard(lock_);
    wakePosted_ = false;  // the next call tries again
  }
}

LRESULT MainThreadQueue::HandleMessage(HWND, UINT message, WPARAM, LPARAM, bool& handled) {
  if (message != kWmRunQueued) return 0;
  handled = true;
  RunDue();
  return 0;
}

void MainThreadQueue::RunDue() {
  std::deque<std::function<void()>> due;
  {
    std::lock_guard guard(lock_);
    // Emptied under the lock but run outside it, so a queued call may use Run again without
    // deadlock.
    due.swap(calls_);
    wakePosted_ = false;
  }
  for (auto& call : due) win::GuardedVoid("MainThreadQueue.Run", call);
}

}  // namespace nimbrel::workers

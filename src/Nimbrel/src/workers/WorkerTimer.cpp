/*
 * Setters store their value from any thread, then have the window's owning thread rebuild the
 * system timer from the stored settings. A tick arrives at the same window as WM_TIMER and runs
 * the handler there.
 */
#include "WorkerTimer.h"

#include <stdexcept>

#include "BackgroundWorker.h"
#include "Text/Utf.h"
#include "workers/TraceLog.h"

namespace nimbrel::workers {
namespace {

constexpr UINT_PTR kTimerId = 1;
// Asks the owning thread to apply changed settings.
constexpr UINT kWmUpdateTimer = WM_APP + 1;

}  // namespace

// Only the timer itself posts to its window.
TTimer::TTimer() : window_(CreateMainThreadWindow(this, /*messageOnly=*/true)) {}

TTimer::~TTimer() {
  if (window_) {
    ::KillTimer(window_, kTimerId);
    DestroyMainThreadWindow(window_);
  }
}

void TTimer::SetEnabled(bool value) {
  // The exchange makes the test and the store one step, so of two threads setting the same new
  // value only one requests an update.
  if (enabled_.exchange(value) != value) RequestUpdate();
}

void TTimer::SetInterval(UINT value) {
  if (interval_.exchange(value) != value) RequestUpdate();
}

void TTimer::SetOnTimer(std::function<void()> value) {
  {
    std::lock_guard lock(mutex_);
    onTimer_ = std::move(value);
  }
  RequestUpdate();
}

void TTimer::RequestUpdate() {
  if (!window_) return;
  // The owner applies the change at once; another thread posts it, because a timer can be set only
  // for a window of the calling thread.
  if (::GetCurrentThreadId() == ::GetWindowThreadProcessId(window_, nullptr)) {
    UpdateTimer();
  } else {
    ::PostMessageW(window_, kWmUpdateTimer, 0, 0);
  }
}

void TTimer::UpdateTimer() {
  ::KillTimer(window_, kTimerId);
  bool assigned;
  {
    std::lock_guard lock(mutex_);
    assigned = bool(onTimer_);
  }
  // Zero interval, disabled or no handler leaves the timer killed. Otherwise a full interval
  // starts anew.
  if (interval_ != 0 && enabled_ && assigned) {
    if (!::SetTimer(window_, kTimerId, interval_, nullptr)) {
      throw std::runtime_error(text::WideToUtf8(L"没有足够的可用计时器"));
    }
  }
}

LRESULT TTimer::HandleMessage(HWND, UINT message, WPARAM, LPARAM, bool& handled) {
  if (message == kWmUpdateTimer) {
    handled = true;
    UpdateTimer();
    return 0;
  }
  if (message != WM_TIMER) return 0;
  handled = true;
  // Runs a copy outside the mutex, so the handler may call SetOnTimer, which locks the same
  // non-recursive mutex.
  std::function<void()> onTimer;
  {
    std::lock_guard lock(mutex_);
    onTimer = onTimer_;
  }
  try {
    if (onTimer) onTimer();
  } catch (const std::exception& e) {
    TraceError(L"[TTimer.WndProc]" + text::Utf8ToWide(e.what()));
    throw;  // the window procedure's guard stops it
  }
  return 0;
}

}  // namespace nimbrel::workers

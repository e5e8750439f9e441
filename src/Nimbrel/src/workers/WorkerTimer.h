#pragma once
// The worker list's own timer: a hidden window of the main thread with one system timer, set
// again whenever its settings change. Settings may change on any thread; the timer itself is
// always set and killed by the main thread, which owns the window.
#include <atomic>
#include <functional>
#include <mutex>

#include "HiddenWindow.h"

namespace nimbrel::workers {

class TTimer final : HiddenWindowHandler {
 public:
  TTimer();  // main thread
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return enabled_; }
  UINT Interval() const { return interval_; }
  void SetEnabled(bool value);
  void SetInterval(UINT value);
  void SetOnTimer(std::function<void()> value);

 private:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        bool& handled) override;
  // Kills the timer and sets it again when enabled, with an interval and a handler.
  void UpdateTimer();
  void RequestUpdate();

  HWND window_ = nullptr;
  std::atomic<bool> enabled_{false};
  std::atomic<UINT> interval_{1000};
  std::mutex mutex_;
  std::function<void()> onTimer_;
};

}  // namespace nimbrel::workers

#pragma once
// Hands calls from any thread to the thread that made the queue (the plug-in's main thread, the
// one page callbacks must run on): a message-only window of that thread runs them in its message
// loop. Outside modules raise their events on whatever thread made the change; their page
// callbacks go through a queue like this.
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "HiddenWindow.h"

namespace nimbrel::workers {

class MainThreadQueue final : HiddenWindowHandler {
 public:
  // On the thread the calls are to run on.
  MainThreadQueue();
  // On that thread; calls that have not run yet are dropped.
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Any thread. On the queue's own thread the call runs at once; from another it runs there
  // later, in the order given. The call must not raise.
  void Run(std::function<void()> call);

 private:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        bool& handled) override;
  void RunDue();  // the queue's thread
  const DWORD thread_;
  HWND window_;
  std::mutex lock_;  // guards the two below
  std::deque<std::function<void()>> calls_;
  bool wakePosted_ = false;  // a wake-up message is on its way: no second one is needed
};

}  // namespace nimbrel::workers

#pragma once
// TMainThreadWnd: the hidden window through which work is handed to the process's main thread
// (the thread that made the window) while the calling thread waits. The `native` scheme runs
// on the engine's I/O thread; loading and unloading modules and running a plug-in's handlers
// belong to the main thread. The main thread must not wait for a thread that is handing work
// to it at that time, or the two lock each other.
#include <windows.h>

#include <functional>

#include "Web/WebNativeCall.h"

namespace native {

// Message of the window: WParam the code address of a method, LParam its data address; the
// window calls code(data).
constexpr UINT kWmMainThreadInvoke = 2025;

class TMainThreadWnd {
 public:
  // Made on the calling thread, which is the main thread from then on.
  TMainThreadWnd();
  ~TMainThreadWnd();  // on the main thread
  TMainThreadWnd(const TMainThreadWnd&) = delete;
  TMainThreadWnd& operator=(const TMainThreadWnd&) = delete;

  bool IsMainThread() const { return GetCurrentThreadId() == threadId_; }
  HWND Handle() const { return FWnd; }
  // Runs the method on the main thread (directly when already there) and returns when it has
  // run; false when the main thread could not run it. Any thread. An exception of the method is
  // caught and logged on the main thread (it never unwinds through the window procedure).
  bool Synchronize(TWebMethod method);

 private:
  static LRESULT CALLBACK WindowProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND FWnd = nullptr;
  DWORD threadId_ = 0;
};

// The process's window; made by MakeMainThreadWindow on the main thread during start-up.
TMainThreadWnd* MainThreadWindow();
void MakeMainThreadWindow();
void FreeMainThreadWindow();  // main thread

// Runs `work` on the main thread and waits; directly when there is no window yet or when the
// caller is the main thread. An exception of `work` reaches the caller. Any thread.
void RunOnMainThread(const std::function<void()>& work);

}  // namespace native

/*
 * Carries a call from any thread to the thread that created a hidden window, and blocks the caller
 * until it is done. Synchronize wraps the method in a stack record and sends its address as a
 * message; WindowProc calls it on the receiving side. RunOnMainThread adds a second record that
 * brings an exception back to the caller. The window must be made first on the main thread, which
 * has to keep handling messages.
 */
#include "native/MainThreadWnd.h"

#include <atomic>
#include <exception>
#include <memory>

#include "Win/BoundaryGuard.h"
#include "Win/WindowClasses.h"
#include "native/WebCall.h"

namespace native {
namespace {

constexpr wchar_t kClassName[] = L"CorvaneMainThreadWnd";
std::atomic<TMainThreadWnd*> gWindow{nullptr};

struct Handoff {
  TWebMethod method;
  bool ran = false;
};

void STDMETHODCALLTYPE RunHandoff(void* data) {
  auto* h = static_cast<Handoff*>(data);
  // Set before the call, so it records that the method was reached even if it throws.
  h->ran = true;
  h->method.Code(h->method.Data);
}

struct Job {
  const std::function<void()>* work;
  std::exception_ptr error;
};

void STDMETHODCALLTYPE RunJob(void* data) {
  auto* j = static_cast<Job*>(data);
  try {
    (*j->work)();
  } catch (...) {
    // Caught here, before WindowProc's guard can absorb it, so that RunOnMainThread can rethrow it
    // in the waiting thread.
    j->error = std::current_exception();
  }
}

}  // namespace

TMainThreadWnd::TMainThreadWnd() : threadId_(GetCurrentThreadId()) {
  FWnd = win::CreateHiddenWindow(kClassName, &WindowProc, 0, HWND_MESSAGE, nullptr);
}

TMainThreadWnd::~TMainThreadWnd() {
  // Windows lets only the creating thread destroy a window.
  if (FWnd) DestroyWindow(FWnd);
}

LRESULT CALLBACK TMainThreadWnd::WindowProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kWmMainThreadInvoke) return DefWindowProcW(wnd, message, wParam, lParam);
  // Whatever the handed-off method throws stays here: unwinding through the system's message
  // dispatch would end the process or leave the sending thread's state undefined.
  win::GuardedVoid("TMainThreadWnd.Invoke", [&] {
    auto code = reinterpret_cast<void(STDMETHODCALLTYPE*)(void*)>(wParam);
    if (code) code(reinterpret_cast<void*>(lParam));
  });
  return 0;
}

bool TMainThreadWnd::Synchronize(TWebMethod method) {
  if (!method.Code) return false;
  if (IsMainThread()) {
    method.Code(method.Data);
    return true;
  }
  Handoff h{method};
  // `h` may live on this stack because SendMessageW returns only after the message is handled. Its
  // result can't show success, as WindowProc answers 0 either way; `h.ran` does.
  SendMessageW(FWnd, kWmMainThreadInvoke, reinterpret_cast<WPARAM>(&RunHandoff),
               reinterpret_cast<LPARAM>(&h));
  return h.ran;
}

TMainThreadWnd* MainThreadWindow() { return gWindow.load(); }

void MakeMainThreadWindow() {
  if (!gWindow.load()) gWindow.store(new TMainThreadWnd);  // lives until FreeMainThreadWindow
}

// The pointer is swapped out first, so later callers find no window and run their work directly.
void FreeMainThreadWindow() { delete gWindow.exchange(nullptr); }

void RunOnMainThread(const std::function<void()>& work) {
  Job job{&work, nullptr};
  TWebMethod method{&RunJob, &job};
  TMainThreadWnd* window = MainThreadWindow();
  if (!window) {
    method.Code(method.Data);
  } else if (!window->Synchronize(method)) {
    throw WebError(L"the main thread did not run the work");
  }
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace native

#include "BackgroundWorker.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "Text/Utf.h"
#include "Win/BoundaryGuard.h"
#include "workers/TraceLog.h"

namespace nimbrel::workers {
namespace {

// How long the 1030 handler waits for the thread that posted it to end (it ends right after the
// post; the bound only keeps a stuck thread from freezing the main thread).
constexpr DWORD kThreadEndWaitMs = 5000;
// How long shutting down waits, for all busy workers together, before ending their threads.
constexpr DWORD kShutDownWaitMs = 5000;
// Pause between attempts to post the completion when the main thread's queue is full.
constexpr DWORD kCompletionRetryMs = 50;

std::wstring MessageOf(const std::exception& e) { return text::Utf8ToWide(e.what()); }

win::UniqueHandle NewManualEvent() {
  return win::UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

// The synchronised call of message 1029, on the waiting thread's stack.
struct SyncRecord {
  const SyncMethod* method;
  void* argument;
};

std::mutex gBusyMutex;
std::vector<TBackgroundWorker*> gBusy;  // each holds its thread's reference while listed

}  // namespace

EBackgroundWorker::EBackgroundWorker(const std::wstring& message)
    : std::runtime_error(text::WideToUtf8(message)) {}

std::wstring FormatText(const wchar_t* format, const std::wstring& a) {
  return FormatText(format, a, L"");
}

std::wstring FormatText(const wchar_t* format, const std::wstring& a, const std::wstring& b) {
  // Only "%s" placeholders, filled in order.
  std::wstring out;
  const std::wstring* args[] = {&a, &b};
  int next = 0;
  for (const wchar_t* p = format; *p; ++p) {
    if (p[0] == L'%' && p[1] == L's' && next < 2) {
      out += *args[next++];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

TBackgroundWorker::TBackgroundWorker() = default;

TBackgroundWorker::~TBackgroundWorker() {
  // A busy worker is referenced by its thread until its completion was handled, and shutting down
  // releases it explicitly; reaching here busy means both were bypassed.
  if (IsBusy()) {
    TraceError(L"[TBackgroundWorker.Destroy]" +
               FormatText(L"在关闭应用程序之前, 必须先关闭【%s】", name_));
  }
}

std::wstring TBackgroundWorker::Name() {
  std::lock_guard lock(mutex_);
  return name_;
}
std::wstring TBackgroundWorker::Namespace() {
  std::lock_guard lock(mutex_);
  return namespace_;
}
ComRef<IUnknown> TBackgroundWorker::Data() {
  std::lock_guard lock(mutex_);
  return data_;
}
WorkerHandler TBackgroundWorker::OnWork() {
  std::lock_guard lock(mutex_);
  return onWork_;
}
WorkerHandler TBackgroundWorker::OnWorkProc() {
  std::lock_guard lock(mutex_);
  return onWorkProc_;
}
void TBackgroundWorker::SetName(const std::wstring& value) {
  std::lock_guard lock(mutex_);
  name_ = value;
}
void TBackgroundWorker::SetNamespace(const std::wstring& value) {
  std::lock_guard lock(mutex_);
  namespace_ = value;
}
void TBackgroundWorker::SetData(IUnknown* value) {
  std::lock_guard lock(mutex_);
  data_ = value;
}
void TBackgroundWorker::SetOnWork(WorkerHandler value) {
  std::lock_guard lock(mutex_);
  onWork_ = std::move(value);
}
void TBackgroundWorker::SetOnWorkProc(WorkerHandler value) {
  std::lock_guard lock(mutex_);
  onWorkProc_ = std::move(value);
}

void TBackgroundWorker::Raise(WorkerEventKind kind, UINT_PTR value1, UINT_PTR value2,
                              int32_t progress, bool flag, const std::wstring& failure) {
  const WorkerEvent event{this, kind, value1, value2, progress, flag, failure};
  if (WorkerHandler onWork = OnWork()) onWork(event);
  if (WorkerHandler onWorkProc = OnWorkProc()) onWorkProc(event);
}

// Each event catches the errors of its handlers and traces them, so that no report operation
// and no window procedure ever sees them.
template <typename F>
static void TracedEvent(const wchar_t* where, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    TraceError(std::wstring(where) + MessageOf(e));
  }
}

void TBackgroundWorker::DoStart() {
  TracedEvent(L"[TBackgroundWorker.DoStart]", [&] { Raise(weStart, param1_, param2_, 0, false); });
}

void TBackgroundWorker::DoWork() {
  // A work routine that fails ends its job as failed: the completion carries the error text (a
  // cancellation is what the page asked for, a failure is not), and the trace keeps it too.
  std::wstring failure;
  try {
    Raise(weWork, 0, 0, 0, false);
    return;
  } catch (const std::exception& e) {
    failure = MessageOf(e);
  } catch (...) {
    failure = L"unknown error";
  }
  TraceError(L"[TBackgroundWorker.DoWork]" + failure);
  std::lock_guard lock(mutex_);
  failure_ = std::move(failure);
}

void TBackgroundWorker::DoWorkProgress(int32_t progress) {
  TracedEvent(L"[TBackgroundWorker.DoWorkProgress]",
              [&] { Raise(weProgress, param1_, param2_, progress, false); });
}

void TBackgroundWorker::DoWorkComplete(bool cancelled) {
  std::wstring failure;
  {
    std::lock_guard lock(mutex_);
    failure.swap(failure_);
  }
  TracedEvent(L"[TBackgroundWorker.DoWorkComplete]",
              [&] { Raise(weComplete, param1_, param2_, 0, cancelled, failure); });
}

void TBackgroundWorker::DoWorkFeedback(UINT_PTR value1, UINT_PTR value2) {
  TracedEvent(L"[TBackgroundWorker.DoWorkFeedback]",
              [&] { Raise(weFeedback, value1, value2, 0, false); });
}

void TBackgroundWorker::Execute() {
  if (IsBusy()) throw EBackgroundWorker(FormatText(L"【%s】已经在执行了", Name()));
  DoStart();
  cancellationPending_ = false;
  cancelled_ = false;
  {
    std::lock_guard lock(mutex_);
    failure_.clear();
  }
  try {
    abort_ = NewManualEvent();
    leaving_ = NewManualEvent();
    park_ = NewManualEvent();
    done_ = NewManualEvent();
    if (!abort_ || !leaving_ || !park_ || !done_) {
      throw EBackgroundWorker(FormatText(L"【%s】无法创建事件", Name()));
    }
    HWND window = CreateMainThreadWindow(this);
    if (!window) throw EBackgroundWorker(FormatText(L"【%s】无法创建窗口", Name()));
    window_ = window;
    DWORD id = 0;
    thread_.reset(::CreateThread(nullptr, 0, &ThreadMain, this, CREATE_SUSPENDED, &id));
    if (!thread_) throw EBackgroundWorker(FormatText(L"【%s】无法创建线程", Name()));
    threadId_ = id;
    busyRef_ = this;
    RegisterBusyWorker(this);
    ::ResumeThread(thread_.get());
  } catch (...) {
    if (thread_) {
      // Created but never resumed: it has run no code.
      ::TerminateThread(thread_.get(), 1);
      UnregisterBusyWorker(this);
      busyRef_.Reset();
    }
    ReleaseJobResources();
    throw;
  }
}

void TBackgroundWorker::ExecuteWith(WorkerHandler onWork) {
  SetOnWork(std::move(onWork));
  SetOnWorkProc(nullptr);
  Execute();
}

void TBackgroundWorker::ExecuteWithProc(WorkerHandler onWorkProc) {
  SetOnWork(nullptr);
  SetOnWorkProc(std::move(onWorkProc));
  Execute();
}

bool TBackgroundWorker::Cancel() {
  if (!IsBusy()) return false;
  cancellationPending_ = true;
  return true;
}

void TBackgroundWorker::WaitFor() {
  ComRef<IBackgroundWorker> keep(this);  // the completion may drop the last other reference
  if (::GetCurrentThreadId() != MainThreadId()) {
    while (IsBusy()) {
      HANDLE done = done_.get();
      if (!done) break;
      ::WaitForSingleObject(done, 100);
    }
    return;
  }
  while (IsBusy()) {
    MSG msg;
    if (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) return;
    HWND window = window_;
    if (window && ::PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
      continue;
    }
    // Nothing for the window yet: sleep until any message arrives (or a short time passes,
    // since a message of another window also wakes us and stays queued).
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void TBackgroundWorker::CheckWorkerThread(const wchar_t* operation, bool needThread) {
  const DWORD id = threadId_;
  if ((needThread && !thread_) || id == 0 || ::GetCurrentThreadId() != id) {
    throw EBackgroundWorker(
        FormatText(L"您必须在OnWork或OnWorkProc事件函数中调用【%s.%s】", Name(), operation));
  }
}

bool TBackgroundWorker::PostReport(UINT message, WPARAM wParam, LPARAM lParam,
                                   win::UniqueHandle* waitEvent) {
  if (waitEvent) {
    if (!*waitEvent) waitEvent->reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!*waitEvent) return false;
    ::ResetEvent(waitEvent->get());
  }
  if (!::PostMessageW(window_, message, wParam, lParam)) {
    TraceError(L"[TBackgroundWorker.PostReport]" + std::to_wstring(message) + L" " +
               std::to_wstring(::GetLastError()));
    return false;  // never wait for a report that cannot arrive
  }
  if (waitEvent) {
    HANDLE waits[] = {waitEvent->get(), abort_.get()};
    ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  }
  return true;
}

void TBackgroundWorker::ReportProgress(int32_t value) {
  CheckWorkerThread(L"ReportProgress", false);
  PostReport(kWmProgress, WPARAM(value), 0, nullptr);
}

void TBackgroundWorker::ReportProgressWait(int32_t value) {
  CheckWorkerThread(L"ReportProgressWait", false);
  PostReport(kWmProgressWait, WPARAM(value), 0, &progressWait_);
}

void TBackgroundWorker::ReportFeedback(UINT_PTR value1, UINT_PTR value2) {
  CheckWorkerThread(L"ReportFeedback", true);
  PostReport(kWmFeedback, value1, LPARAM(value2), nullptr);
}

void TBackgroundWorker::ReportFeedbackWait(UINT_PTR value1, UINT_PTR value2) {
  CheckWorkerThread(L"ReportFeedbackWait", true);
  PostReport(kWmFeedbackWait, value1, LPARAM(value2), &feedbackWait_);
}

void TBackgroundWorker::Synchronize(const SyncMethod& method, void* argument) {
  CheckWorkerThread(L"Synchronize", true);
  SyncRecord record{&method, argument};
  PostReport(kWmSynchronize, reinterpret_cast<WPARAM>(&record), 0, &syncWait_);
}

void TBackgroundWorker::AcceptCancellation() {
  CheckWorkerThread(L"AcceptCancellation", false);
  cancelled_ = true;
  cancellationPending_ = false;
}

DWORD WINAPI TBackgroundWorker::ThreadMain(void* self) {
  // A thread entry: nothing may escape into the system's thread start.
  win::GuardedVoid("TBackgroundWorkerThread",
                   [&] { static_cast<TBackgroundWorker*>(self)->RunThread(); });
  return 0;
}

void TBackgroundWorker::RunThread() {
  DoWork();
  if (::WaitForSingleObject(abort_.get(), 0) == WAIT_OBJECT_0) {
    // Shut down: the main thread takes over the job's end. Signal and wait in one step, so that
    // once it sees `leaving_` this thread holds no lock and may be ended.
    ::SignalObjectAndWait(leaving_.get(), park_.get(), INFINITE, FALSE);
    return;
  }
  // The last act: the completion. Should the main thread's queue be full, keep trying until it
  // takes the message or the worker is shut down.
  const WPARAM cancelled = cancelled_ ? 1 : 0;
  while (!::PostMessageW(window_, kWmComplete, cancelled, 0)) {
    if (::WaitForSingleObject(abort_.get(), kCompletionRetryMs) == WAIT_OBJECT_0) {
      ::SignalObjectAndWait(leaving_.get(), park_.get(), INFINITE, FALSE);
      return;
    }
  }
  ::SetEvent(leaving_.get());
}

LRESULT TBackgroundWorker::HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam,
                                         bool& handled) {
  handled = true;
  switch (message) {
    case kWmFeedback: DoWorkFeedback(wParam, UINT_PTR(lParam)); return 0;
    case kWmFeedbackWait:
      DoWorkFeedback(wParam, UINT_PTR(lParam));
      if (feedbackWait_) ::SetEvent(feedbackWait_.get());
      return 0;
    case kWmProgress: DoWorkProgress(int32_t(wParam)); return 0;
    case kWmProgressWait:
      DoWorkProgress(int32_t(wParam));
      if (progressWait_) ::SetEvent(progressWait_.get());
      return 0;
    case kWmSynchronize: {
      auto* record = reinterpret_cast<SyncRecord*>(wParam);
      TracedEvent(L"[TBackgroundWorker.Synchronize]", [&] {
        if (record && record->method && *record->method) (*record->method)(record->argument);
      });
      if (syncWait_) ::SetEvent(syncWait_.get());
      return 0;
    }
    case kWmComplete: CompleteJob(wParam != 0); return 0;
    default: handled = false; return 0;
  }
}

void TBackgroundWorker::CompleteJob(bool cancelled) {
  // The thread's reference keeps this object alive to the end of this handler.
  ComRef<IBackgroundWorker> threadRef = std::move(busyRef_);
  if (thread_) ::WaitForSingleObject(thread_.get(), kThreadEndWaitMs);
  ReleaseJobResources();
  DoWorkComplete(cancelled);
  finished_ = true;
  if (done_) ::SetEvent(done_.get());
  UnregisterBusyWorker(this);
}

void TBackgroundWorker::ReleaseJobResources() {
  progressWait_.reset();
  feedbackWait_.reset();
  syncWait_.reset();
  thread_.reset();
  threadId_ = 0;
  if (HWND window = window_.exchange(nullptr)) DestroyMainThreadWindow(window);
}

void TBackgroundWorker::BeginShutDown() {
  if (!IsBusy()) return;
  cancellationPending_ = true;
  if (abort_) ::SetEvent(abort_.get());
}

void TBackgroundWorker::ShutDown(ULONGLONG deadline, bool underLoaderLock) {
  if (!thread_) return;
  ComRef<IBackgroundWorker> threadRef = std::move(busyRef_);
  BeginShutDown();
  const auto left = [&] {
    const ULONGLONG now = ::GetTickCount64();
    return DWORD(now >= deadline ? 0 : deadline - now);
  };
  const bool left_work = ::WaitForSingleObject(leaving_.get(), left()) == WAIT_OBJECT_0;
  bool ended = ::WaitForSingleObject(thread_.get(), 0) == WAIT_OBJECT_0;
  if (!ended && left_work && !underLoaderLock) {
    // Parked (or already posting its end): let it return and end normally.
    ::SetEvent(park_.get());
    ended = ::WaitForSingleObject(thread_.get(), std::max<DWORD>(left(), 1000)) == WAIT_OBJECT_0;
  }
  if (!ended) {
    // Under the loader lock a thread cannot finish its exit; a parked one holds no lock and is
    // ended safely. A work routine that ignored the cancellation is ended as the last resort.
    if (!left_work) {
      TraceError(L"[TBackgroundWorker.Destroy]" +
                 FormatText(L"在关闭应用程序之前, 必须先关闭【%s】", Name()));
    }
    ::TerminateThread(thread_.get(), 1);
    ::WaitForSingleObject(thread_.get(), 1000);
  }
  ReleaseJobResources();
  UnregisterBusyWorker(this);
}

void RegisterBusyWorker(TBackgroundWorker* worker) {
  std::lock_guard lock(gBusyMutex);
  gBusy.push_back(worker);
}

void UnregisterBusyWorker(TBackgroundWorker* worker) {
  std::lock_guard lock(gBusyMutex);
  gBusy.erase(std::remove(gBusy.begin(), gBusy.end(), worker), gBusy.end());
}

void ShutDownBusyWorkers(bool underLoaderLock) {
  std::vector<ComRef<IBackgroundWorker>> busy;
  {
    std::lock_guard lock(gBusyMutex);
    for (TBackgroundWorker* w : gBusy) busy.emplace_back(w);
  }
  // One bound for all: every worker is asked to stop first, then each is waited for.
  for (auto& w : busy) w->Instance()->BeginShutDown();
  const ULONGLONG deadline = ::GetTickCount64() + kShutDownWaitMs;
  for (auto& w : busy) w->Instance()->ShutDown(deadline, underLoaderLock);
}

}  // namespace nimbrel::workers

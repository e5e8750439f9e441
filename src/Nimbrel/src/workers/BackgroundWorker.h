#pragma once
// One named background worker (see WorkerIntf.h).
#include <atomic>
#include <mutex>

#include "HiddenWindow.h"
#include "Win/ComObject.h"
#include "Win/Handle.h"
#include "WorkerIntf.h"

namespace nimbrel::workers {

class TBackgroundWorker final : public win::ComObject<IBackgroundWorker>, HiddenWindowHandler {
 public:
  TBackgroundWorker();

  std::wstring Name() override;
  std::wstring Namespace() override;
  bool Finished() override { return finished_; }
  bool CancellationPending() override { return cancellationPending_; }
  bool Cancelled() override { return cancelled_; }
  bool IsBusy() override { return window_.load() != nullptr; }
  DWORD ThreadID() override { return threadId_; }
  UINT_PTR Param1() override { return param1_; }
  UINT_PTR Param2() override { return param2_; }
  ComRef<IUnknown> Data() override;
  WorkerHandler OnWork() override;
  WorkerHandler OnWorkProc() override;
  void SetName(const std::wstring& value) override;
  void SetNamespace(const std::wstring& value) override;
  void SetFinished(bool value) override { finished_ = value; }
  void SetParam1(UINT_PTR value) override { param1_ = value; }
  void SetParam2(UINT_PTR value) override { param2_ = value; }
  void SetData(IUnknown* value) override;
  void SetOnWork(WorkerHandler value) override;
  void SetOnWorkProc(WorkerHandler value) override;
  TBackgroundWorker* Instance() override { return this; }
  void Execute() override;
  void ExecuteWith(WorkerHandler onWork) override;
  void ExecuteWithProc(WorkerHandler onWorkProc) override;
  bool Cancel() override;
  void WaitFor() override;
  void ReportProgress(int32_t value) override;
  void ReportProgressWait(int32_t value) override;
  void ReportFeedback(UINT_PTR value1, UINT_PTR value2) override;
  void ReportFeedbackWait(UINT_PTR value1, UINT_PTR value2) override;
  void Synchronize(const SyncMethod& method, void* argument) override;
  void AcceptCancellation() override;

  // First step of shutting down: asks the work routine to stop and ends every wait of the
  // worker thread. Any thread.
  void BeginShutDown();
  // Ends a busy job for good (the plug-in shuts down): asks the work routine to stop, waits for
  // it at most until `deadline` (a tick count), ends the thread when it does not stop, releases
  // the window and the thread's reference. No completion event is raised. Main thread.
  void ShutDown(ULONGLONG deadline, bool underLoaderLock);

 private:
  ~TBackgroundWorker() override;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        bool& handled) override;
  static DWORD WINAPI ThreadMain(void* self);
  void RunThread();
  void Raise(WorkerEventKind kind, UINT_PTR value1, UINT_PTR value2, int32_t progress, bool flag,
             const std::wstring& failure = {});
  void DoStart();
  void DoWork();
  void DoWorkProgress(int32_t progress);
  void DoWorkComplete(bool cancelled);
  void DoWorkFeedback(UINT_PTR value1, UINT_PTR value2);
  // Closes the report events and the thread handle and destroys the window. Main thread.
  void ReleaseJobResources();
  void CheckWorkerThread(const wchar_t* operation, bool needThread);
  // Posts a report and, for the waiting forms, waits until its handler has run (or the worker
  // is being shut down). Answers whether it was posted.
  bool PostReport(UINT message, WPARAM wParam, LPARAM lParam, win::UniqueHandle* waitEvent);
  void CompleteJob(bool cancelled);

  std::mutex mutex_;  // guards the texts, Data and the two handlers
  std::wstring name_ = L"Background Worker";
  std::wstring failure_;  // set by the worker thread when its work routine failed
  std::wstring namespace_;
  ComRef<IUnknown> data_;
  WorkerHandler onWork_;
  WorkerHandler onWorkProc_;
  std::atomic<bool> finished_{false};
  std::atomic<bool> cancellationPending_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<UINT_PTR> param1_{0};
  std::atomic<UINT_PTR> param2_{0};
  std::atomic<HWND> window_{nullptr};
  std::atomic<DWORD> threadId_{0};
  win::UniqueHandle thread_;
  // Made on first use by the waiting reports (worker thread), set by their handlers (main
  // thread), closed at the end of the job.
  win::UniqueHandle progressWait_;
  win::UniqueHandle feedbackWait_;
  win::UniqueHandle syncWait_;
  // Made per job: set when the plug-in shuts the worker down (ends every wait of the worker
  // thread); `leaving_` is set by the thread once its work routine returned; the thread, when
  // shut down, then waits on `park_` so that it holds no lock if it has to be ended.
  win::UniqueHandle abort_;
  win::UniqueHandle leaving_;
  win::UniqueHandle park_;
  win::UniqueHandle done_;  // set when the job's completion was handled
  // The thread's reference to its worker: taken by Execute, dropped after 1030 was handled.
  ComRef<IBackgroundWorker> busyRef_;
};

// Busy workers of the process, so that shutting down reaches each one even when nothing else
// references it. Any thread.
void RegisterBusyWorker(TBackgroundWorker* worker);
void UnregisterBusyWorker(TBackgroundWorker* worker);
// Shuts down every busy worker, all within one bounded wait. Main thread.
void ShutDownBusyWorkers(bool underLoaderLock);

// The thread that owns the hidden windows (the factory's creator thread).
DWORD MainThreadId();
// Creates a hidden window on the main thread (sending to the window creator from other threads);
// destroys one the same way. A message-only window for one that only its own code sends to: it
// gets no broadcasts, and under Wine it costs no window on the display.
HWND CreateMainThreadWindow(HiddenWindowHandler* handler, bool messageOnly = false);
void DestroyMainThreadWindow(HWND window);

// Format("【%s】...") helper for the unit's messages.
std::wstring FormatText(const wchar_t* format, const std::wstring& a);
std::wstring FormatText(const wchar_t* format, const std::wstring& a, const std::wstring& b);

}  // namespace nimbrel::workers

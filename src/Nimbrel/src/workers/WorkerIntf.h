#pragma once
// Named background workers: a worker runs its work routine on a thread of its own and turns
// each report (progress, feedback, a synchronised call, its completion) into a message to a
// hidden window of the main thread, so that the report's handler runs there, where page
// callbacks may be called. Workers live in a locked list under a name and a namespace; a timer
// purges finished ones. A process-wide factory owns the list and the hidden windows.
//
// Threads: the main thread is the one that created the global factory (the thread that loaded
// the plug-in). It starts workers, runs the start, progress, feedback and completion events and
// owns every hidden window; the work event runs on the worker's thread.
#include <windows.h>

#include <unknwn.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "Win/MessageNumbers.h"

namespace nimbrel::workers {

template <typename T>
using ComRef = Microsoft::WRL::ComPtr<T>;

// Messages of a worker's window.
constexpr UINT kWmFeedback = 1025;
constexpr UINT kWmFeedbackWait = 1026;
constexpr UINT kWmProgress = 1027;
constexpr UINT kWmProgressWait = 1028;
constexpr UINT kWmSynchronize = 1029;
constexpr UINT kWmComplete = 1030;
static_assert(win::AllDifferent({kWmFeedback, kWmFeedbackWait, kWmProgress, kWmProgressWait,
                                 kWmSynchronize, kWmComplete}),
              "two messages of a worker's window share a number");
// Messages of the window creator.
constexpr UINT kWmCreateWindow = 1025;
constexpr UINT kWmDestroyWindow = 1026;
static_assert(win::AllDifferent({kWmCreateWindow, kWmDestroyWindow}),
              "two messages of the window creator share a number");

enum WorkerEventKind : BYTE {
  weStart = 0,     // on the thread that starts the worker: Param1, Param2
  weWork = 1,      // on the worker thread
  weProgress = 2,  // main thread: Param1, Param2, the reported progress
  weComplete = 3,  // main thread: Param1, Param2, flag = the job ended cancelled; `failure`
  weFeedback = 4,  // main thread: the two reported values
};

struct IBackgroundWorker;
class TBackgroundWorker;

struct WorkerEvent {
  IBackgroundWorker* worker;
  WorkerEventKind kind;
  UINT_PTR value1;
  UINT_PTR value2;
  int32_t progress;
  bool flag;
  // Completion only: the error text of a work routine that failed (empty when it did not), so
  // that a failed job is reported as failed, with its reason, and never as cancelled.
  std::wstring failure;
};
// OnWork and OnWorkProc: called for every event, OnWork first.
using WorkerHandler = std::function<void(const WorkerEvent&)>;
// A method that Synchronize runs on the main thread with its argument.
using SyncMethod = std::function<void(void* argument)>;

// The errors of this unit (message: UTF-8).
class EBackgroundWorker : public std::runtime_error {
 public:
  explicit EBackgroundWorker(const std::wstring& message);
};

struct IBackgroundWorker : IUnknown {
  virtual std::wstring Name() = 0;
  virtual std::wstring Namespace() = 0;
  virtual bool Finished() = 0;
  virtual bool CancellationPending() = 0;
  virtual bool Cancelled() = 0;
  virtual bool IsBusy() = 0;      // its window exists: from Execute until 1030 is handled
  virtual DWORD ThreadID() = 0;   // 0 without a thread
  virtual UINT_PTR Param1() = 0;  // users keep a pointer to their job record here
  virtual UINT_PTR Param2() = 0;
  virtual ComRef<IUnknown> Data() = 0;
  virtual WorkerHandler OnWork() = 0;
  virtual WorkerHandler OnWorkProc() = 0;
  virtual void SetName(const std::wstring& value) = 0;
  virtual void SetNamespace(const std::wstring& value) = 0;
  virtual void SetFinished(bool value) = 0;
  virtual void SetParam1(UINT_PTR value) = 0;
  virtual void SetParam2(UINT_PTR value) = 0;
  virtual void SetData(IUnknown* value) = 0;
  virtual void SetOnWork(WorkerHandler value) = 0;
  virtual void SetOnWorkProc(WorkerHandler value) = 0;
  virtual TBackgroundWorker* Instance() = 0;
  // Starts the job; raises EBackgroundWorker when it runs already or cannot be started.
  virtual void Execute() = 0;
  virtual void ExecuteWith(WorkerHandler onWork) = 0;
  virtual void ExecuteWithProc(WorkerHandler onWorkProc) = 0;
  // Asks a busy worker to stop (its work routine polls CancellationPending); whether it was busy.
  virtual bool Cancel() = 0;
  // Until the worker is no longer busy; on the main thread it handles the worker's window
  // messages meanwhile (a quit message ends the wait).
  virtual void WaitFor() = 0;
  // Only on the worker's own thread (EBackgroundWorker otherwise). The waiting forms return once
  // the main thread has handled the report, at once when the report could not be posted, and
  // when the plug-in shuts the worker down.
  virtual void ReportProgress(int32_t value) = 0;
  virtual void ReportProgressWait(int32_t value) = 0;
  virtual void ReportFeedback(UINT_PTR value1, UINT_PTR value2) = 0;
  virtual void ReportFeedbackWait(UINT_PTR value1, UINT_PTR value2) = 0;
  virtual void Synchronize(const SyncMethod& method, void* argument) = 0;
  virtual void AcceptCancellation() = 0;
};

struct IBackgroundWorkerList : IUnknown {
  virtual int Count() = 0;
  virtual ComRef<IBackgroundWorker> Items(int index) = 0;
  // First worker whose name equals without regard to case (any namespace); nullptr when none.
  virtual ComRef<IBackgroundWorker> Find(const std::wstring& name) = 0;
  virtual void Put(int index, IBackgroundWorker* worker) = 0;
  virtual void PutByName(const std::wstring& name, IBackgroundWorker* worker) = 0;
  virtual class TBackgroundWorkerList* Instance() = 0;
  // Removes empty entries and finished workers (also the purge timer's handler, every 10 s).
  virtual void Purge() = 0;
  virtual int AddWorker(IBackgroundWorker* worker) = 0;
  // A new worker of that name and namespace, appended. Raises for an empty name.
  virtual ComRef<IBackgroundWorker> Add(const std::wstring& name,
                                        const std::wstring& nameSpace) = 0;
  // Empty namespace: every entry; else empty entries and the workers of that namespace.
  virtual void Clear(const std::wstring& nameSpace) = 0;
  virtual void CancelAll(const std::wstring& nameSpace, bool wait) = 0;
  virtual void Delete(int index) = 0;
  virtual void Insert(int index, IBackgroundWorker* worker) = 0;
  virtual int IndexOf(IBackgroundWorker* worker) = 0;
  // Name without regard to case, namespace exactly; -1 when none.
  virtual int IndexOfName(const std::wstring& name, const std::wstring& nameSpace) = 0;
  virtual int Remove(IBackgroundWorker* worker) = 0;
  virtual ComRef<IBackgroundWorker> First() = 0;
  virtual ComRef<IBackgroundWorker> Last() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// A message as the factory's hooks see it.
struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};
using MessageHookProc = void (*)(UINT_PTR value, TMessage& message, bool& handled);
using MessageProc = void (*)(TMessage& message, bool& handled);

struct IWorkerFactory : IUnknown {
  virtual ComRef<IBackgroundWorkerList> WorkerList() = 0;
  virtual HWND Handle() = 0;  // the message window
  virtual MessageProc OnMessage() = 0;
  virtual void SetOnMessage(MessageProc value) = 0;
  virtual ComRef<IBackgroundWorker> NewWorker(const std::wstring& name,
                                              const std::wstring& nameSpace,
                                              WorkerHandler onWork) = 0;
  virtual ComRef<IBackgroundWorker> NewWorkerProc(WorkerHandler onWorkProc,
                                                  const std::wstring& name,
                                                  const std::wstring& nameSpace) = 0;
  virtual ComRef<IBackgroundWorkerList> NewWorkerList() = 0;
  virtual void RunWorker(IBackgroundWorker* worker) = 0;
  virtual void RunWorkerWith(IBackgroundWorker* worker, WorkerHandler onWork) = 0;
  virtual void RunWorkerProc(IBackgroundWorker* worker, WorkerHandler onWorkProc) = 0;
  virtual void CancelWorker(IBackgroundWorker* worker) = 0;
  virtual void FreeWorker(ComRef<IBackgroundWorker>& worker) = 0;
  virtual void ClearMessageHooks() = 0;
  virtual int AddMessageHook(MessageHookProc proc, UINT_PTR value) = 0;
  virtual void RemoveMessageHook(MessageHookProc proc) = 0;
  virtual void DeleteMessageHook(int index) = 0;
  virtual LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// The one factory of the process, created on first use (on the main thread).
IWorkerFactory* GlobalWorkerFactory();
ComRef<IBackgroundWorkerList> GlobalWorkerList();
// The global list when the factory exists (nullptr otherwise: nothing is made).
ComRef<IBackgroundWorkerList> ExistingGlobalWorkerList();
// Ends the factory: busy workers are cancelled and waited for (bounded) before their threads are
// ended, their windows destroyed; then the list, the message window and the window creator go.
// `underLoaderLock`: the plug-in is being unloaded (DllMain), so threads are not waited for
// through their exit, which needs the loader lock. Main thread.
void ReleaseGlobalWorkerFactory(bool underLoaderLock);

}  // namespace nimbrel::workers

__CRT_UUID_DECL(nimbrel::workers::IBackgroundWorker, 0x170D13CC, 0xCECE, 0x4EBD, 0xB2, 0xF4, 0x77,
                0xB1, 0x06, 0x65, 0x1E, 0x08)
__CRT_UUID_DECL(nimbrel::workers::IBackgroundWorkerList, 0xCF8F3BF8, 0x1EC0, 0x4B54, 0xB6, 0x32,
                0x50, 0xDA, 0x54, 0xAF, 0x6E, 0x60)
__CRT_UUID_DECL(nimbrel::workers::IWorkerFactory, 0xD68455DA, 0x1443, 0x4715, 0x9A, 0x13, 0x1E,
                0x44, 0xA8, 0x34, 0x4A, 0x75)

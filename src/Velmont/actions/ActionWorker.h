#pragma once
// TAsyRunTask: the action worker. It runs queued asynchronous actions, newest first, on its own
// thread and answers each page with WM_WEB_CALL_RESULT sent from that thread (even an empty
// result); an action that raises is logged and its page gets no answer. Push from any thread.
#include <windows.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "actions/ActionRegistry.h"
#include "actions/CallerContext.h"
#include "Win/Handle.h"

namespace velmont::actions {

struct TTaskInfo {
  TCefActionReference* reference = nullptr;  // owns the business object (ActInstance)
  TMethodInfo mthInfo;
  std::unique_ptr<TCallerContext> aContext;
};

class TAsyRunTask {
 public:
  TAsyRunTask();
  // Tells the thread to end and waits for it (the task it runs is finished first).
  ~TAsyRunTask();
  TAsyRunTask(const TAsyRunTask&) = delete;
  TAsyRunTask& operator=(const TAsyRunTask&) = delete;

  void Push(TTaskInfo task);

  // How long the idle worker waits before it looks again (a push wakes it at once).
  static constexpr DWORD kIdlePauseMs = 100;

 private:
  void Run();
  void RunTask(TTaskInfo& task);

  std::mutex FLock;  // guards FStack only, for the stack operation
  std::vector<TTaskInfo> FStack;
  win::UniqueHandle wake_;
  bool terminated_ = false;  // guarded by FLock
  std::thread thread_;
};

}  // namespace velmont::actions

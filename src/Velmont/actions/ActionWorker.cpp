/*
 * Runs queued actions one at a time on a single thread. Push stores a task under the lock and sets
 * the event; Run takes a task out and calls RunTask with the lock released, so pushes go on during
 * a long action. The answer finds its page through the web ID and caller number of the task's
 * context.
 */
#include "actions/ActionWorker.h"

#include "framework/Corvane.h"
#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"

namespace velmont::actions {
namespace {

void Log(const std::wstring& text) { framework::Corvane().WriteLogW(text); }

std::wstring W(const std::string& ansi) { return win::AnsiToWide(ansi); }

}  // namespace

TAsyRunTask::TAsyRunTask()
    : wake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), thread_([this] { Run(); }) {}

TAsyRunTask::~TAsyRunTask() {
  {
    std::lock_guard lock(FLock);
    terminated_ = true;
  }
  ::SetEvent(wake_.get());
  // Joined after the lock is released, since Run needs FLock to see terminated_.
  thread_.join();
}

void TAsyRunTask::Push(TTaskInfo task) {
  {
    std::lock_guard lock(FLock);
    FStack.push_back(std::move(task));
  }
  ::SetEvent(wake_.get());
}

void TAsyRunTask::Run() {
  for (;;) {
    std::optional<TTaskInfo> task;
    {
      std::lock_guard lock(FLock);
      // Tested before the stack, so tasks still waiting at the end are dropped without an answer.
      if (terminated_) break;
      if (!FStack.empty()) {
        task = std::move(FStack.back());  // newest first
        FStack.pop_back();
      }
    }
    if (!task) {
      ::WaitForSingleObject(wake_.get(), kIdlePauseMs);
      // Several pushes may leave the event set just once; that loses nothing, because the loop
      // empties the stack before it waits again.
      continue;
    }
    RunTask(*task);
  }
  win::GuardedVoid("TAsyRunTask", [] { Log(L"异步任务线程已退出！"); });
}

void TAsyRunTask::RunTask(TTaskInfo& task) {
  const std::wstring exportName = W(task.mthInfo.sExportName);
  const std::wstring method = W(task.mthInfo.sRealFunName);
  // The thread's boundary: nothing an action raises may end the worker.
  win::GuardedVoid("TAsyRunTask", [&] {
    try {
      Log(L"异步任务，获取到一个任务:" + exportName + L"[" + method + L"]");
      Log(L"异步任务执行:" + exportName + L"[" + method + L"]" + W(task.reference->ClassName()));
      TCallerContext& context = *task.aContext;
      const ActionResult result = task.reference->Invoke(task.mthInfo.sRealFunName, &context);
      context.FRetValue = result ? win::WideToAnsi(*result) : std::string();
      framework::Corvane().JsCaller().CallJsFunction(context.WebID(), context.CallerNO(),
                                                     context.FRetValue);
    } catch (const std::exception& e) {
      Log(L"异步执行:" + exportName + L"[" + method + L"]时异常:" + W(e.what()));
    }
  });
  win::GuardedVoid("TAsyRunTask", [&] {
    try {
      // Released under its own guard, so a failure here is logged apart from one in the action.
      task.aContext.reset();
    } catch (const std::exception& e) {
      Log(L"异步释放:" + exportName + L"[" + method + L"]时异常:" + W(e.what()));
    }
  });
}

}  // namespace velmont::actions

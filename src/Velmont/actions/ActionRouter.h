#pragma once
// TActionRouter: routing of business-action calls by name (namespace + "." + method, exact
// case) to a library beside the program named after the namespace, or to the registered
// business classes; at once on the calling thread, or queued on the action worker for
// asynchronous actions called with a callback. It owns the registry and both workers. The main
// context owns one router for the life of the process.
#include <memory>
#include <string>
#include <vector>

#include "actions/ActionCaller.h"
#include "actions/ActionRegistry.h"
#include "actions/ActionWorker.h"
#include "actions/CallerContext.h"
#include "actions/NotifyWorker.h"

namespace velmont::actions {

enum CallResult : int { kNotRun = 0, kDone = 1, kQueued = 2 };

class TActionRouter final : public IActionCaller {
 public:
  TActionRouter(ActionHost& host, NotifyOptions notifyOptions = {});
  // Ends both workers (their running tasks finish first), then frees the business objects.
  ~TActionRouter();

  // Registers the classes (main thread, once, before any call).
  void InitAllModules(const std::vector<CefAction>& classes);
  // Starts the action worker (main thread, at start-up).
  void StartActionWorker();

  // Runs the action: kNotRun (no such action, or an InitEnvironment call), kDone (the result is
  // in the context's FRetValue), kQueued (the worker now owns the context and answers the page;
  // `context` is empty afterwards). Exceptions of an action run at once reach the caller. Any
  // thread.
  int CallActionFun(const std::string& name, std::unique_ptr<TCallerContext>& context) override;
  // The same for native callers (CallActionFun of ActionHost).
  std::string CallActionFun(const std::string& name, const framework::TypedArgs& args);
  // QueueNotification of ActionHost; makes the notification worker on first use.
  bool QueueNotification(const std::wstring& logName, TNotifyType kind,
                         const framework::TypedArgs& args);

 private:
  int RunMethod(TCefActionReference& reference, const std::string& exportName,
                std::unique_ptr<TCallerContext>& context);
  std::unique_ptr<TCallerContext> NewContext(const framework::TypedArgs& args);

  ActionHost& host_;
  NotifyOptions notifyOptions_;
  TActionRegistry registry_;
  std::unique_ptr<TAsyRunTask> actionWorker_;
  std::mutex notifyLock_;  // guards the creation of notifyWorker_
  std::unique_ptr<TAsyGetMessage> notifyWorker_;
};

}  // namespace velmont::actions

#pragma once
// TAsyGetMessage: the notification worker. One task per pass (newest first), a pause after
// every pass: a message-center task fetches with "msg.SynFetchMsg" and delivers the result to
// the page function "MessageNotify"; a user task delivers the user JSON to "UserLoginNotify".
// A delivery is retried while no page has registered the function (20 attempts a pause apart);
// the task is dropped afterwards either way. Push from any thread.
#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "actions/ActionCaller.h"
#include "actions/ActionTypes.h"
#include "actions/CallerContext.h"
#include "Win/Handle.h"

namespace velmont::actions {

struct NotifyOptions {
  // Calls the page functions registered under the name; true when a page took the call.
  // Default: the framework's CallRegisterFun.
  std::function<bool(const std::string& name, const framework::TypedArgs& args)> deliver;
  DWORD passPauseMs = 500;    // after every pass
  DWORD retryPauseMs = 1000;  // between delivery attempts
  int attempts = 20;
};

class TAsyGetMessage {
 public:
  TAsyGetMessage(IActionCaller& router, NotifyOptions options);
  ~TAsyGetMessage();
  TAsyGetMessage(const TAsyGetMessage&) = delete;
  TAsyGetMessage& operator=(const TAsyGetMessage&) = delete;

  void Push(TNotifyType kind, std::unique_ptr<TCallerContext> context);

 private:
  struct Task {
    TNotifyType kind;
    std::unique_ptr<TCallerContext> context;
  };
  void Run();
  void RunTask(Task& task);
  bool Deliver(const std::string& function, const framework::TypedArgs& args,
               const std::wstring& startLine, const std::wstring& doneLine,
               const std::wstring& retryLine);
  // Waits `ms` unless the worker is told to end; false when it was.
  bool Pause(DWORD ms);

  IActionCaller& router_;
  NotifyOptions options_;
  std::mutex FLock;  // guards FStack
  std::vector<Task> FStack;
  win::UniqueHandle wake_;  // set by Push
  win::UniqueHandle stop_;  // set by the destructor
  std::thread thread_;
};

}  // namespace velmont::actions

/*
 * Works through notification tasks on its own thread, newest first, and calls a page function
 * until it accepts or the attempts run out. A message task first runs "msg.SynFetchMsg" through
 * the router and delivers what it answers; the other kind delivers its first argument as it is.
 * Each pause waits on the stop event, so the destructor cuts retries short, though a fetch or
 * delivery in progress is finished first.
 */
#include "actions/NotifyWorker.h"

#include "framework/Corvane.h"
#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"

namespace velmont::actions {
namespace {

void Log(const std::wstring& text) { framework::Corvane().WriteLogW(text); }

// Message-center results shorter than this carry no message ("[]", "").
constexpr std::size_t kMinMessageText = 6;

}  // namespace

// The stop event is manual-reset, so once set it ends every later wait as well; the wake event
// resets itself after one. The thread starts last because Run uses both.
TAsyGetMessage::TAsyGetMessage(IActionCaller& router, NotifyOptions options)
    : router_(router),
      options_(std::move(options)),
      wake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      thread_([this] { Run(); }) {}

TAsyGetMessage::~TAsyGetMessage() {
  ::SetEvent(stop_.get());
  thread_.join();
}

void TAsyGetMessage::Push(TNotifyType kind, std::unique_ptr<TCallerContext> context) {
  {
    std::lock_guard lock(FLock);
    FStack.push_back(Task{kind, std::move(context)});
  }
  Log(L"TAsyGetMessage 添加成功");
  ::SetEvent(wake_.get());
}

bool TAsyGetMessage::Pause(DWORD ms) {
  // True when the full time passed, false when the worker is to stop.
  return ::WaitForSingleObject(stop_.get(), ms) == WAIT_TIMEOUT;
}

void TAsyGetMessage::Run() {
  for (;;) {
    std::optional<Task> task;
    {
      std::lock_guard lock(FLock);
      if (!FStack.empty()) {
        task = std::move(FStack.back());
        FStack.pop_back();
      }
    }
    if (task) {
      win::GuardedVoid("TAsyGetMessage", [&] { RunTask(*task); });
      task.reset();  // the context goes, delivered or not
      // Pauses after each task even when more are waiting; on a stop those are dropped.
      if (!Pause(options_.passPauseMs)) return;
    } else {
      // The stop event stands first because the lowest index is reported when both are set.
      const HANDLE waits[] = {stop_.get(), wake_.get()};
      if (::WaitForMultipleObjects(2, waits, FALSE, options_.passPauseMs) == WAIT_OBJECT_0) return;
    }
  }
}

bool TAsyGetMessage::Deliver(const std::string& function, const framework::TypedArgs& args,
                             const std::wstring& startLine, const std::wstring& doneLine,
                             const std::wstring& retryLine) {
  for (int attempt = 0; attempt < options_.attempts; ++attempt) {
    Log(startLine);
    if (options_.deliver(function, args)) {
      Log(doneLine);
      return true;
    }
    Log(retryLine);
    // Also runs after the last failed attempt, so three attempts mean three pauses.
    if (!Pause(options_.retryPauseMs)) return false;
  }
  return false;
}

void TAsyGetMessage::RunTask(Task& task) {
  if (task.kind == NTMsg) {
    Log(L"同步拉消息开始！");
    // Moved out because the router takes the context by reference and may keep it; hence the test
    // of call afterwards, and the type read beforehand.
    std::unique_ptr<TCallerContext> call = std::move(task.context);
    const std::wstring type = call->ArgCount() > 0 ? call->ArgText(0) : std::wstring();
    router_.CallActionFun("msg.SynFetchMsg", call);
    const std::wstring result = call ? win::AnsiToWide(call->FRetValue) : std::wstring();
    task.context = std::move(call);
    Log(L"同步拉消息结束！");
    if (result.size() < kMinMessageText) return;
    Deliver("MessageNotify", {framework::Arg(type), framework::Arg(result)},
            L"消息通知开始[" + type + L"]！", L"消息通知已送达[" + type + L"]！",
            L"未找到消息通知函数，稍候重试！");
  } else if (task.context->ArgCount() > 0) {
    const std::wstring user = task.context->ArgText(0);
    // Only the length of the user text goes into the log.
    Deliver("UserLoginNotify", {framework::Arg(user)},
            L"用户登录通知开始[len=" + std::to_wstring(user.size()) + L"]！",
            L"用户登录通知已送达！", L"未找到用户登录通知函数，稍候重试！");
  }
}

}  // namespace velmont::actions

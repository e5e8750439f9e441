/*
 * Dispatches each page call first to a built-in handler found by name and, when there is none, to
 * the host program as an event. The reply travels back through the block named in the call, and an
 * empty name means that nobody waits for it. Built-in replies are written in Route, while
 * RouteGeneric writes its own.
 */
#include "bridge/PageCallRouter.h"

#include "Text/TypedParams.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/BuiltInCalls.h"

namespace bridge {

bool TPageCallRouter::SendEvent(int type, const std::string& name, std::string& reply,
                                shell::TAppcontext& context, int callerNo) {
  return events_.SendEvent(frame_, type, name, reply, context, callerNo, frame_.SrcUrl());
}

void TPageCallRouter::WriteReply(const std::string& replyEventName, const std::string& reply) {
  if (!replyEventName.empty()) FRetDataMem.Write(replyEventName, reply);
}

void TPageCallRouter::Route(const PageCall& call) {
  std::string reply;
  // Starts as true so that a handler that throws still gets its reply written, with whatever text
  // it had set by then. The flag turns false only once the lookup has found no handler.
  bool builtIn = true;
  try {
    builtIn = RouteBuiltIn(call, reply);
    if (!builtIn) RouteGeneric(call);
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"路由异常：" + call.name + L" " + win::AnsiToWide(e.what()));
  }
  // A built-in always answers a waiting page, also when it failed.
  if (builtIn) WriteReply(win::WideToAnsi(call.ReplyEventName()), reply);
}

bool TPageCallRouter::RouteBuiltIn(const PageCall& call, std::string& reply) {
  const BuiltInHandler handler = FindBuiltIn(call.name);
  if (!handler) return false;
  handler(frame_, BuiltInCall(call), reply);
  return true;
}

void TPageCallRouter::RouteGeneric(const PageCall& call) {
  const HostCall host = PrepareHostCall(frame_, call, "");
  win::WriteLogMsg(host.receivedLine);
  // A frame that raises no events leaves a synchronous caller to its own time-out.
  if (!frame_.IsNeedEvent()) return;
  if (!host.sync) {
    std::string ignored;
    SendEvent(corvane::kEvAsyncCall, host.ansiName, ignored, *host.context.get(), host.callerNo);
    return;
  }
  std::string reply;
  // The reply is captured by reference and written when the scope is left, so both exits below
  // answer the page. `reply` must be declared before this guard.
  const AtScopeEnd answer([&] {
    WriteReply(host.replyName, reply);
    LogReplyWritten(host.replyName, host.ansiName, reply);
  });
  // A call answered here raises no host event.
  if (auto loaded = LoadResultReply(host.name, call)) {
    if (*loaded == "true") frame_.PostHealthResult(ValueInt(call.args[1], 0));
    reply = *loaded;
    return;
  }
  // A separate text keeps the reply empty when SendEvent returns false, even if it had already put
  // something in `result`.
  std::string result;
  if (SendEvent(corvane::kEvSyncCall, host.ansiName, result, *host.context.get(), host.callerNo))
    reply = result;
}

}  // namespace bridge

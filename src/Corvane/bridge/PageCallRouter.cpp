#include "bridge/PageCallRouter.h"

#include "Text/TypedParams.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/BuiltInCalls.h"

namespace bridge {
namespace {

bool Is(const std::wstring& name, const wchar_t* what) {
  return text::WideEqualsNoCase(name, what);
}

}  // namespace

PageCall CopyMessage(CefRefPtr<CefProcessMessage> message) {
  PageCall call;
  call.name = message->GetName().ToWString();
  CefRefPtr<CefListValue> list = message->GetArgumentList();
  const int n = list ? int(list->GetSize()) : 0;
  for (int i = 0; i < n; ++i) {
    switch (list->GetType(i)) {
      case VTYPE_BOOL: call.args.emplace_back(list->GetBool(i)); break;
      case VTYPE_INT: call.args.emplace_back(std::int32_t(list->GetInt(i))); break;
      case VTYPE_DOUBLE: call.args.emplace_back(list->GetDouble(i)); break;
      case VTYPE_STRING: call.args.emplace_back(list->GetString(i).ToWString()); break;
      case VTYPE_BINARY:
      case VTYPE_DICTIONARY:
      case VTYPE_LIST: call.args.emplace_back(OtherValue{}); break;
      default: call.args.emplace_back(std::monostate{}); break;
    }
  }
  return call;
}

bool TPageCallRouter::Post(CefRefPtr<CefProcessMessage> message) {
  const std::uintptr_t id = pending_.Add(CopyMessage(message));
  if (::PostMessageW(frame_.WebId(), kWmRoutePageCall, WPARAM(id), 0)) return true;
  pending_.Take(id);
  return false;
}

void TPageCallRouter::RoutePending(std::uintptr_t id) {
  if (auto call = pending_.Take(id)) Route(*call);
}

bool TPageCallRouter::SendEvent(int type, const std::string& name, std::string& reply,
                                shell::TAppcontext& context, int callerNo) {
  return events_.SendEvent(frame_, type, name, reply, context, callerNo, frame_.SrcUrl());
}

void TPageCallRouter::WriteReply(const std::string& replyEventName, const std::string& reply) {
  if (!replyEventName.empty()) FRetDataMem.Write(replyEventName, reply);
}

void TPageCallRouter::Route(const PageCall& call) {
  std::string reply;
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
  auto ctx = NewEventContext(frame_);
  const size_t n = call.args.size();
  std::wstring name;
  std::int32_t callerNo = 0;
  if (n > 2) {
    name = ValueText(call.args[0]);
    callerNo = call.CallerNo();
  }
  const std::string ansiName = win::WideToAnsi(name);
  ctx->FControlParamsInf().Bag().Set("FunName", ansiName);
  // Converted once: the reply and both log lines use it.
  const std::string replyName = win::WideToAnsi(call.ReplyEventName());
  const bool sync = Is(call.name, L"SyncCallFun") && !replyName.empty();

  text::CallerDescription desc;
  desc.funName = name;
  desc.webId = std::int64_t(reinterpret_cast<std::intptr_t>(frame_.WebId()));
  desc.callerNo = callerNo;
  shell::TJsCallerInf& caller = ctx->FJsCallerInf();
  for (size_t i = 1; i + 2 < n; ++i) {
    const text::JsParam p = ToJsParam(call.args[i]);
    desc.params.push_back(p);
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) {
            caller.AddParamsBool(text::kParamBoolean, v ? 1 : 0);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            caller.AddParamsInt(text::kParamInteger, int(v));
          } else if constexpr (std::is_same_v<T, double>) {
            caller.AddParamsFloat(text::kParamFloat, v);
          } else {
            caller.AddParamsText(text::kParamString, win::WideToAnsi(v).c_str());
          }
        },
        p);
  }
  caller.SetCall(callerNo, frame_.WebId(), ansiName, win::WideToAnsi(text::MakeCallerDescription(desc)));
  // The lines are put together in ANSI from the texts already converted for the call.
  if (callerNo != 0) {
    win::WriteLogMsg("cefBrowserProcessMessageReceived iCallNo=" + std::to_string(callerNo) +
                " sFunName = " + ansiName);
  } else {
    win::WriteLogMsg("cefBrowserProcessMessageReceived  sFunName = " + ansiName);
  }
  // A frame that raises no events leaves a synchronous caller to its own time-out.
  if (!frame_.IsNeedEvent()) return;
  if (!sync) {
    std::string ignored;
    SendEvent(kEvAsyncCall, ansiName, ignored, *ctx.get(), callerNo);
    return;
  }
  std::string reply;
  struct Answer {  // the waiting page is answered also when the handler throws
    TPageCallRouter* self;
    const std::string& replyName;
    const std::string& name;
    std::string& reply;
    ~Answer() {
      self->WriteReply(replyName, reply);
      // The reply is ANSI already: it goes into the line as it is, not through wide text and
      // back (a reply may be megabytes long).
      static const std::string kResult = win::WideToAnsi(L"结果返回 evName=");
      win::WriteLogMsg(kResult + replyName + " sFunName = " + name + " data=" + reply);
    }
  } answer{this, replyName, ansiName, reply};
  if (Is(name, L"core.loadResult")) {
    if (n > 3) {
      frame_.PostHealthResult(ValueInt(call.args[1], 0));
      reply = "true";
    } else {
      reply = "false";
    }
    return;
  }
  std::string result;
  if (SendEvent(kEvSyncCall, ansiName, result, *ctx.get(), callerNo)) reply = result;
}

}  // namespace bridge

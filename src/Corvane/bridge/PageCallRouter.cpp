#include "bridge/PageCallRouter.h"

#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/CallBack.h"
#include "bridge/ProgramLaunch.h"
#include "bridge/PublicData.h"
#include "bridge/RegisteredFunctions.h"
#include "bridge/ScreenSnapshot.h"
#include "rules/TypedParams.h"
#include "shell/ConfigFiles.h"

namespace bridge {
namespace {

bool Is(const std::wstring& name, const wchar_t* what) {
  return text::WideEqualsNoCase(name, what);
}

std::string Ansi(const MsgValue& v) { return win::WideToAnsi(ValueText(v)); }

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
                                corvane::TAppcontext& context, int callerNo) {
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
    WriteLogMsgW(L"路由异常：" + call.name + L" " + win::AnsiToWide(e.what()));
  }
  // A built-in always answers a waiting page, also when it failed.
  if (builtIn) WriteReply(win::WideToAnsi(call.ReplyEventName()), reply);
}

void TPageCallRouter::RegisterFun(const PageCall& call, std::string& reply) {
  if (call.args.size() < 3) {
    WriteLogMsgW(L"RegisterFun 参数不正确, 示例: Quillon.RegisterFun(\"函数名\", function(){});");
    reply = "false";
    return;
  }
  const std::string name = Ansi(call.args[0]);
  if (TRegisteredFunctions::Get().Register(&frame_, name, call.CallerNo())) {
    WriteLogMsg("注册成功：" + name);
    reply = "true";
    return;
  }
  WriteLogMsgW(L"RegisterFun 失败，当前函数" + win::AnsiToWide(name) + L"已经存在！执行替换");
  WriteLogMsgW(L"替换成功：" + win::AnsiToWide(name));
  reply = "false";
}

bool TPageCallRouter::RouteBuiltIn(const PageCall& call, std::string& reply) {
  const std::wstring& n = call.name;
  const size_t pages = call.PageArgCount();
  auto page = [&](size_t i) -> const MsgValue& {
    return i < pages ? call.args[i] : call.Arg(call.args.size());
  };
  const std::int32_t callerNo = call.CallerNo();
  if (Is(n, L"MoveWindow")) {
    frame_.RootMoveWindow();
  } else if (Is(n, L"Max")) {
    if (!frame_.IsIncSubProcForm()) frame_.RootToggleMax();
  } else if (Is(n, L"Min")) {
    frame_.RootMin();
  } else if (Is(n, L"Restore")) {
    frame_.RootRestore();
  } else if (Is(n, L"Close")) {
    frame_.CloseFromPage();
  } else if (Is(n, L"Show") || Is(n, L"PopBubble")) {
    frame_.OpenWindow(ReadShowRequest(call, Is(n, L"PopBubble")));
  } else if (Is(n, L"QueryInfo")) {
    reply = Is(ValueText(page(0)), L"WindowState") ? frame_.RootWindowState() : std::string();
  } else if (Is(n, L"Get")) {
    const std::wstring key = ValueText(page(0));
    if (Is(key, L"Data")) {
      reply = frame_.FormData();
    } else if (auto v = GetPublicData(win::WideToAnsi(key))) {
      reply = *v;
    } else {
      reply = Ansi(page(1));
    }
  } else if (Is(n, L"Set")) {
    if (pages < 2) {
      reply = "False";
    } else {
      const std::wstring key = ValueText(page(0));
      if (Is(key, L"Data")) {
        frame_.SetFormData(Ansi(page(1)));
      } else {
        SetPublicData(win::WideToAnsi(key), Ansi(page(1)));
      }
      reply = "True";
    }
  } else if (Is(n, L"ScreenSnapshot")) {
    std::wstring file;
    bool windowOnly = false;
    int quality = 85;
    if (pages >= 2) {
      file = ValueText(page(0));
      windowOnly = ValueBool(page(1), false);
      if (pages >= 3) quality = ValueInt(page(2), 85);
    }
    try {
      file = SnapshotFileName(file);
      SaveScreenSnapshot(windowOnly ? frame_.RootHandle() : nullptr, file, quality);
      reply = win::WideToAnsi(file);
    } catch (const std::exception& e) {
      WriteLogMsgW(L"ScreenSnapshot 异常：" + win::AnsiToWide(e.what()));
    }
  } else if (Is(n, L"ModalResult")) {
    frame_.ModalResult(call);
  } else if (Is(n, L"LoadScript")) {
    const ScriptOutcome r = frame_.LoadScript(Ansi(page(0)));
    CallJsParamFun(frame_, callerNo,
                   PackJsonParams({JsParam(r.ok), JsParam(win::AnsiToWide(r.text))}));
  } else if (Is(n, L"RunScript")) {
    const ScriptOutcome r = frame_.RunScript(Ansi(page(0)));
    const std::wstring list = PackJsonParams({JsParam(r.ok), JsParam(win::AnsiToWide(r.text))});
    if (callerNo > 0) CallJsParamFun(frame_, callerNo, list);
    reply = win::WideToAnsi(list);
  } else if (Is(n, L"CallScript")) {
    const std::wstring list = frame_.CallScript(Ansi(page(0)), call);
    if (callerNo > 0) CallJsParamFun(frame_, callerNo, list);
  } else if (Is(n, L"OpenZqbrowser")) {
    const std::wstring extra = ValueText(page(2));
    reply =
        OpenZqbrowser(ValueText(page(0)), ValueBool(page(1), false), pages >= 3 ? &extra : nullptr)
            ? "true"
            : "false";
  } else if (Is(n, L"OpenApp")) {
    reply = OpenAppFromPage(ValueText(page(0)), ValueText(page(1)), ValueInt(page(2), 0)) ? "true"
                                                                                          : "false";
  } else if (Is(n, L"CallRegFun")) {
    CallRegFun(call);
  } else if (Is(n, L"RegisterFun")) {
    RegisterFun(call, reply);
  } else if (Is(n, L"GetControlParams")) {
    if (pages >= 4) {
      const std::wstring cfg = ValueText(page(0)), sec = ValueText(page(1)),
                         key = ValueText(page(2));
      if (cfg == L"Quillon" && Is(sec, L"Net") && Is(key, L"State")) {
        reply = frame_.NetworkReachable() ? "1" : "0";
      } else if (TBaseConfigSection* config = GetConfigsManage().GetConfig(cfg)) {
        reply = win::WideToAnsi(config->GetParamsValue(sec, key, ValueText(page(3))));
      } else {
        reply = Ansi(page(3));
      }
    }
  } else if (Is(n, L"SetControlParams")) {
    reply = pages >= 4 &&
                    GetConfigsManage()
                        .GetConfigEx(ValueText(page(0)))
                        ->SetParamsValue(ValueText(page(1)), ValueText(page(2)), ValueText(page(3)))
                ? "1"
                : "0";
  } else {
    return false;
  }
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

  CallerDescription desc;
  desc.funName = name;
  desc.webId = std::int64_t(reinterpret_cast<std::intptr_t>(frame_.WebId()));
  desc.callerNo = callerNo;
  corvane::TJsCallerInf& caller = ctx->FJsCallerInf();
  for (size_t i = 1; i + 2 < n; ++i) {
    const JsParam p = ToJsParam(call.args[i]);
    desc.params.push_back(p);
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) {
            caller.AddParamsBool(kParamBoolean, v ? 1 : 0);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            caller.AddParamsInt(kParamInteger, int(v));
          } else if constexpr (std::is_same_v<T, double>) {
            caller.AddParamsFloat(kParamFloat, v);
          } else {
            caller.AddParamsText(kParamString, win::WideToAnsi(v).c_str());
          }
        },
        p);
  }
  caller.SetCall(callerNo, frame_.WebId(), ansiName, win::WideToAnsi(MakeCallerDescription(desc)));
  // The lines are put together in ANSI from the texts already converted for the call.
  if (callerNo != 0) {
    WriteLogMsg("cefBrowserProcessMessageReceived iCallNo=" + std::to_string(callerNo) +
                " sFunName = " + ansiName);
  } else {
    WriteLogMsg("cefBrowserProcessMessageReceived  sFunName = " + ansiName);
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
      WriteLogMsg(kResult + replyName + " sFunName = " + name + " data=" + reply);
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

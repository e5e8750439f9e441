/*
 * Takes page calls from the engine's thread to the window's thread and gives the routers their
 * shared answers. Post copies a message into the pending table and posts its id; RoutePending
 * takes the call out again and hands it to the router's Route. The functions after that work on
 * such a copied call: they prepare the context for a call to the host program, answer built-ins
 * with ANSI texts, or build and read window options. Most hold no state of their own and change
 * the registry, configurations or context they are given or look up.
 */
#include "bridge/RouterCore.h"

#include "Text/TypedParams.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/ProgramLaunch.h"
#include "bridge/WebEvents.h"
#include "forms/Seams.h"
#include "shell/ConfigFiles.h"
#include "shell/FrameMessages.h"

namespace bridge {
namespace {

std::string Ansi(const MsgValue& v) { return win::WideToAnsi(ValueText(v)); }

}  // namespace

// Each message argument yields exactly one entry, with null and unknown types as monostate, so an
// index into args matches the index in the message.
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

bool TRouterCore::Post(CefRefPtr<CefProcessMessage> message) {
  // The call is stored before its id is posted, because the window's thread may handle the message
  // before PostMessageW returns here. When posting fails, no message will ever fetch the call, so
  // it is taken out again.
  const std::uintptr_t id = pending_.Add(CopyMessage(message));
  if (::PostMessageW(RouteWindow(), shell::kWmRoutePageCall, WPARAM(id), 0)) return true;
  pending_.Take(id);
  return false;
}

void TRouterCore::RoutePending(std::uintptr_t id) {
  // An id whose call was cleared or dropped in the meantime yields nothing, so a message still in
  // the queue does no harm.
  if (auto call = pending_.Take(id)) Route(*call);
}

// Fills the context in two places: the name goes into the control parameters as "FunName", while
// the arguments and the description go into the caller object. The ANSI name is converted once and
// reused for both and for the log line.
HostCall PrepareHostCall(IPageHost& host, const PageCall& call, const std::string& logTag) {
  const HostCallHead callHead = ReadHostCallHead(call);
  HostCall out;
  out.context = NewEventContext(host);
  out.name = callHead.name;
  out.callerNo = callHead.callerNo;
  out.ansiName = win::WideToAnsi(out.name);
  out.context->FControlParamsInf().Bag().Set("FunName", out.ansiName);
  out.replyName = win::WideToAnsi(callHead.replyName);
  out.sync = callHead.sync;

  const text::CallerDescription desc =
      DescribeHostCall(call, callHead, std::int64_t(reinterpret_cast<std::intptr_t>(host.WebId())));
  shell::TJsCallerInf& caller = out.context->FJsCallerInf();
  for (const text::JsParam& p : desc.params) {
    // The branch is chosen at compile time for each type the parameter can hold. Integers arrive
    // as 64-bit and are narrowed to int; the last branch takes the remaining type, wide text, and
    // passes it as ANSI.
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
  caller.SetCall(out.callerNo, host.WebId(), out.ansiName,
                 win::WideToAnsi(text::MakeCallerDescription(desc)));
  // The line is put together in ANSI from the texts already converted for the call.
  const std::string head = "cefBrowserProcessMessageReceived " + logTag;
  // With an empty tag, call 12 to Foo logs "cefBrowserProcessMessageReceived iCallNo=12 sFunName =
  // Foo". Without a caller number the iCallNo part is left out and a second space stands before
  // sFunName.
  if (out.callerNo != 0) {
    out.receivedLine =
        head + "iCallNo=" + std::to_string(out.callerNo) + " sFunName = " + out.ansiName;
  } else {
    out.receivedLine = head + (logTag.empty() ? " " : "") + "sFunName = " + out.ansiName;
  }
  return out;
}

void LogReplyWritten(const std::string& replyName, const std::string& funName,
                     const std::string& reply) {
  // Converted on the first call and kept, as the text is the same for each reply.
  static const std::string kResult = win::WideToAnsi(L"结果返回 evName=");
  win::WriteLogMsg(kResult + replyName + " sFunName = " + funName + " data=" + reply);
}

std::optional<std::string> RegisterFun(TRegisteredFunctions& registry, IPageHost& host,
                                       const PageCall& call) {
  // Checked before args[0] is read, so a short call gets the usage line and registers nothing.
  if (call.args.size() < 3) {
    win::WriteLogMsgW(
        L"RegisterFun 参数不正确, 示例: Quillon.RegisterFun(\"函数名\", function(){});");
    return std::nullopt;
  }
  const std::string name = Ansi(call.args[0]);
  // Register has already stored the new number when it returns false, so "false" reports a
  // finished replacement, and both log lines below are written after the fact.
  if (registry.Register(&host, name, call.CallerNo())) {
    win::WriteLogMsgW(L"注册成功：" + win::AnsiToWide(name));
    return "true";
  }
  win::WriteLogMsgW(L"RegisterFun 失败，当前函数" + win::AnsiToWide(name) + L"已经存在！执行替换");
  win::WriteLogMsgW(L"替换成功：" + win::AnsiToWide(name));
  return "false";
}

std::optional<std::string> ControlParamsReply(const PageCall& call, bool set,
                                              bool networkReachable) {
  const std::optional<ControlParamsArgs> args = ReadControlParams(call);
  if (!args) return std::nullopt;
  const auto& [cfg, sec, key, value] = *args;
  if (set)
    return shell::GetConfigsManage().GetConfigEx(cfg)->SetParamsValue(sec, key, value) ? "1" : "0";
  // Asked before the configuration lookup, so the network state wins over a stored value under the
  // same names. Setting does not come this way and writes to the configuration.
  if (AsksNetworkState(*args)) return networkReachable ? "1" : "0";
  // When there is no such configuration, the page gets its own fourth argument back as the answer.
  if (rules::TBaseConfigSection* config = shell::GetConfigsManage().GetConfig(cfg))
    return win::WideToAnsi(config->GetParamsValue(sec, key, value));
  return win::WideToAnsi(value);
}

std::string OpenZqbrowserReply(const PageCall& call) {
  // The text is read in any case, but its address is passed on only with three or more page
  // arguments, so a missing extra arrives as null and an empty one as an empty text.
  const std::wstring extra = ValueText(call.PageArg(2));
  return OpenZqbrowser(ValueText(call.PageArg(0)), ValueBool(call.PageArg(1), false),
                       call.PageArgCount() >= 3 ? &extra : nullptr)
             ? "true"
             : "false";
}

std::string OpenAppReply(const PageCall& call) {
  return OpenAppFromPage(ValueText(call.PageArg(0)), ValueText(call.PageArg(1)),
                         ValueInt(call.PageArg(2), 0))
             ? "true"
             : "false";
}

std::string WindowStateName(forms::TWindowState state) {
  switch (state) {
    case forms::TWindowState::wsMinimized: return "wsMinimized";
    case forms::TWindowState::wsMaximized: return "wsMaximized";
    default: return "wsNormal";
  }
}

// Defaults are written first and the page's request is applied to the same bag afterwards; the
// other order would let the defaults overwrite the page's choices.
shell::ComRef<shell::TControlParamsInf> ShowWindowOptions(const ShowRequest& r) {
  auto options = shell::TControlParamsInf::Create();
  shell::SetDefaultControlParams(*options.get());
  ApplyShowOptions(options->Bag(), r, win::WideToAnsi(r.options));
  return options;
}

bool AnswerBool(shell::TAppcontext& answered, const char* key, bool def) {
  return BooleanAnswer(answered.FControlParamsInf().Bag().Get(key)).value_or(def);
}

// A missing or unreadable "Cancel" counts as consent. On a cancel, or when the host names no URL,
// url keeps the value the caller passed in.
bool AcceptNewWindow(shell::TAppcontext& answered, std::string& url) {
  if (AnswerBool(answered, "Cancel", false)) return false;
  const std::string& named = answered.FControlParamsInf().Bag().Get("URL");
  if (!named.empty()) url = named;
  return true;
}

void ShowNameTakenError(HWND owner, const std::string& ansiWindowName) {
  const std::wstring text =
      L"模态接口异常：窗口名[" + win::AnsiToWide(ansiWindowName) + L"]已存在，请重新命名！";
  win::WriteLogMsgW(text);
  forms::MessageBoxTopmost(owner, text, L"错误", MB_ICONERROR);
}

}  // namespace bridge

#include "bridge/RouterCore.h"

#include "Text/KvList.h"
#include "Text/TypedParams.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/ProgramLaunch.h"
#include "bridge/WebEvents.h"
#include "forms/Seams.h"
#include "shell/ConfigFiles.h"

namespace bridge {
namespace {

bool Is(const std::wstring& name, const wchar_t* what) {
  return text::WideEqualsNoCase(name, what);
}

std::string Ansi(const MsgValue& v) { return win::WideToAnsi(ValueText(v)); }

// Window options a page may give Show and PopBubble.
constexpr const char* kShowOptionKeys[] = {
    "HideHeadBar",    "OpenMode",         "HideBoard",  "HidePageControl", "HideToolBar", "Fixed",
    "HideWebBoarder", "HideActionButton", "FullScreen", "StayOnTop",       "KeepSession"};

// Page argument `i` of the call, null beyond the page's own arguments.
const MsgValue& PageArg(const PageCall& call, size_t i) {
  return i < call.PageArgCount() ? call.args[i] : call.Arg(call.args.size());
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

bool TRouterCore::Post(CefRefPtr<CefProcessMessage> message) {
  const std::uintptr_t id = pending_.Add(CopyMessage(message));
  if (::PostMessageW(RouteWindow(), kWmRoutePageCall, WPARAM(id), 0)) return true;
  pending_.Take(id);
  return false;
}

void TRouterCore::RoutePending(std::uintptr_t id) {
  if (auto call = pending_.Take(id)) Route(*call);
}

HostCall PrepareHostCall(IPageHost& host, const PageCall& call, const std::string& logTag) {
  HostCall out;
  out.context = NewEventContext(host);
  const size_t n = call.args.size();
  if (n > 2) {
    out.name = ValueText(call.args[0]);
    out.callerNo = call.CallerNo();
  }
  out.ansiName = win::WideToAnsi(out.name);
  out.context->FControlParamsInf().Bag().Set("FunName", out.ansiName);
  out.replyName = win::WideToAnsi(call.ReplyEventName());
  out.sync = Is(call.name, L"SyncCallFun") && !out.replyName.empty();

  text::CallerDescription desc;
  desc.funName = out.name;
  desc.webId = std::int64_t(reinterpret_cast<std::intptr_t>(host.WebId()));
  desc.callerNo = out.callerNo;
  shell::TJsCallerInf& caller = out.context->FJsCallerInf();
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
  caller.SetCall(out.callerNo, host.WebId(), out.ansiName,
                 win::WideToAnsi(text::MakeCallerDescription(desc)));
  // The line is put together in ANSI from the texts already converted for the call.
  const std::string head = "cefBrowserProcessMessageReceived " + logTag;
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
  static const std::string kResult = win::WideToAnsi(L"结果返回 evName=");
  win::WriteLogMsg(kResult + replyName + " sFunName = " + funName + " data=" + reply);
}

std::optional<std::string> LoadResultReply(const HostCall& hostCall, const PageCall& call) {
  if (!Is(hostCall.name, L"core.loadResult")) return std::nullopt;
  return call.args.size() > 3 ? "true" : "false";
}

std::optional<std::string> RegisterFun(TRegisteredFunctions& registry, IPageHost& host,
                                       const PageCall& call) {
  if (call.args.size() < 3) {
    win::WriteLogMsgW(
        L"RegisterFun 参数不正确, 示例: Quillon.RegisterFun(\"函数名\", function(){});");
    return std::nullopt;
  }
  const std::string name = Ansi(call.args[0]);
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
  if (call.PageArgCount() < 4) return std::nullopt;
  const std::wstring cfg = ValueText(PageArg(call, 0)), sec = ValueText(PageArg(call, 1)),
                     key = ValueText(PageArg(call, 2)), value = ValueText(PageArg(call, 3));
  if (set)
    return shell::GetConfigsManage().GetConfigEx(cfg)->SetParamsValue(sec, key, value) ? "1" : "0";
  if (Is(cfg, L"Quillon") && Is(sec, L"Net") && Is(key, L"State"))
    return networkReachable ? "1" : "0";
  if (rules::TBaseConfigSection* config = shell::GetConfigsManage().GetConfig(cfg))
    return win::WideToAnsi(config->GetParamsValue(sec, key, value));
  return win::WideToAnsi(value);
}

std::string OpenZqbrowserReply(const PageCall& call) {
  const std::wstring extra = ValueText(PageArg(call, 2));
  return OpenZqbrowser(ValueText(PageArg(call, 0)), ValueBool(PageArg(call, 1), false),
                       call.PageArgCount() >= 3 ? &extra : nullptr)
             ? "true"
             : "false";
}

std::string OpenAppReply(const PageCall& call) {
  return OpenAppFromPage(ValueText(PageArg(call, 0)), ValueText(PageArg(call, 1)),
                         ValueInt(PageArg(call, 2), 0))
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

shell::ComRef<shell::TControlParamsInf> ShowWindowOptions(const ShowRequest& r) {
  auto options = shell::TControlParamsInf::Create();
  shell::SetDefaultControlParams(*options.get());
  rules::ParamBag& bag = options->Bag();
  if (r.width > 0) bag.SetInt("Width", r.width);
  if (r.height > 0) bag.SetInt("Height", r.height);
  bag.Set("StayOnTop", "1");
  const std::string kv = win::WideToAnsi(r.options);
  for (const char* key : kShowOptionKeys) {
    const std::string v = text::GetKvValue(kv, key);
    if (!v.empty()) bag.Set(key, v);
  }
  if (text::GetKvValue(kv, "OpenMode").empty()) bag.SetInt("OpenMode", 3);
  if (r.popBubble) bag.Set("AsPopBubble", "1");
  return options;
}

bool AnswerBool(shell::TAppcontext& answered, const char* key, bool def) {
  const std::string& v = answered.FControlParamsInf().Bag().Get(key);
  if (win::AnsiEqualsNoCase(v, "true") || v == "-1" || v == "1") return true;
  if (win::AnsiEqualsNoCase(v, "false") || v == "0") return false;
  return def;
}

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

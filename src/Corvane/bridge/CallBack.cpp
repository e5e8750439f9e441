/*
 * Carries calls from the browser side to functions living in a page. Arguments from a result text,
 * another page or the host are first brought into one form, a vector of MsgValue, which
 * MakeCallJsFunObj packs into a process message and SendCallJsFunObj hands to the host. For
 * registered functions the registry supplies both the owning host and the caller number.
 */
#include "bridge/CallBack.h"

#include "Text/TypedParams.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/RegisteredFunctions.h"
#include "bridge/ProcessMessages.h"

namespace bridge {
namespace {

// A null value with `nullAsText` false leaves slot i unset but still counted, so later arguments
// keep their positions. An OtherValue becomes an empty text in both cases.
void Put(CefRefPtr<CefListValue> list, int i, const MsgValue& v, bool nullAsText) {
  if (auto* b = std::get_if<bool>(&v)) {
    list->SetBool(i, *b);
  } else if (auto* n = std::get_if<std::int32_t>(&v)) {
    list->SetInt(i, *n);
  } else if (auto* d = std::get_if<double>(&v)) {
    list->SetDouble(i, *d);
  } else if (auto* s = std::get_if<std::wstring>(&v)) {
    list->SetString(i, *s);
  } else if (nullAsText || std::holds_alternative<OtherValue>(v)) {
    list->SetString(i, CefString());
  }
}

// One argument of the host's IJsCallerInf by its type code.
MsgValue HostArg(IJsCallerInf& args, int i) {
  switch (args.GetFunParamType(i)) {
    case text::kParamInteger: return std::int32_t(args.GetFunParamAsInteger(i, 0));
    case text::kParamBoolean: return args.GetFunParamAsBoolean(i, 0) != 0;
    case text::kParamFloat: return args.GetFunParamAsFloat(i, 0);
    case text::kParamString: return win::AnsiToWide(args.GetFunParamValue(i));
    // An unknown type code still yields a value, so the arguments after it do not move up.
    default: return std::wstring();
  }
}

}  // namespace

CefRefPtr<CefProcessMessage> MakeCallJsFunObj(const std::vector<MsgValue>& args,
                                              std::int32_t callerNo, bool nullAsText) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kCallJsFunObj);
  CefRefPtr<CefListValue> list = message ? message->GetArgumentList() : nullptr;
  if (!list) return nullptr;  // the engine made no message: nothing to send
  for (size_t i = 0; i < args.size(); ++i) Put(list, int(i), args[i], nullAsText);
  list->SetInt(int(CallJsFunObjCallerNoIndex(args.size())), callerNo);
  return message;
}

bool SendCallJsFunObj(IPageHost& host, std::int32_t callerNo, const std::vector<MsgValue>& args,
                      bool nullAsText) {
  CefRefPtr<CefProcessMessage> message = MakeCallJsFunObj(args, callerNo, nullAsText);
  // Without a message the host is not asked at all, and the result is false.
  return message && host.SendToRender(message);
}

bool CallJsParamFun(IPageHost& host, std::int32_t callerNo, const std::wstring& text) {
  win::WriteLogMsg("CallJsParamFun IN");
  const std::vector<MsgValue> args = CallJsParamArgs(text);
  win::WriteLogMsgW(L"SendProcessMessage before iCallNo = " + std::to_wstring(callerNo) +
                    L"  TrdID=" + std::to_wstring(::GetCurrentThreadId()) + L" sParams=" + text);
  // Null values stay unset on this path, whereas calls of registered functions below send them as
  // empty texts.
  const bool sent = SendCallJsFunObj(host, callerNo, args, false);
  win::WriteLogMsgW(L"SendProcessMessage end iCallNo = " + std::to_wstring(callerNo));
  return sent;
}

void CallRegFun(const PageCall& call, TRegisteredFunctions& registry) {
  const size_t n = call.args.size();
  // The shortest valid call has three entries: the function name, the reply event's name and the
  // caller number.
  if (n < 3) {
    win::WriteLogMsgW(
        L"CallRegFun 参数不正确, 示例: Quillon.CallRegFun(\"已注册的函数名\", 参数1,参数2,...);");
    return;
  }
  const std::wstring name = ValueText(call.args[0]);
  // Cuts the name off the front and the two routing entries off the end: [name, a, b, event, 7]
  // leaves [a, b]. With exactly three entries the range is empty; with fewer it would be invalid,
  // hence the check above.
  std::vector<MsgValue> args(call.args.begin() + 1, call.args.end() - 2);
  // The lambda's caller number belongs to the registered function and comes from the registry; the
  // number at the end of `call` is the calling page's and is not used here.
  const bool found =
      registry.WithOwner(win::WideToAnsi(name), [&](IPageHost& owner, std::int32_t callerNo) {
        for (size_t i = 0; i < args.size(); ++i)
          win::WriteLogMsgW(std::to_wstring(i) + L"=" + ValueText(args[i]));
        win::WriteLogMsgW(L"调用：" + name);
        SendCallJsFunObj(owner, callerNo, args, true);
      });
  if (!found) win::WriteLogMsgW(L"CallRegFun 失败，未找目标函数名：" + name);
}

int CallRegisterFun(const std::string& ansiName, IJsCallerInf* args,
                    TRegisteredFunctions& registry) {
  // Stays 0 when the name is not registered or the message could not be sent; only a successful
  // send inside the lambda makes it 1.
  int result = 0;
  const bool found = registry.WithOwner(ansiName, [&](IPageHost& owner, std::int32_t callerNo) {
    // A null `args` counts as no arguments, so the function is still called, and HostArg is not
    // reached with a null pointer.
    const int count = args ? args->FunCount() : 0;
    win::WriteLogMsgW(L"调用：" + win::AnsiToWide(ansiName) + L" 参数个数:" +
                      std::to_wstring(count));
    std::vector<MsgValue> values;
    for (int i = 0; i < count; ++i) values.push_back(HostArg(*args, i));
    win::WriteLogMsgW(L"调用：" + win::AnsiToWide(ansiName));
    result = SendCallJsFunObj(owner, callerNo, values, true) ? 1 : 0;
  });
  if (!found)
    win::WriteLogMsgW(L"CallRegisterFun 失败，未找目标函数名：" + win::AnsiToWide(ansiName));
  return result;
}

}  // namespace bridge

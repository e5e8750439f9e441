#include "bridge/BuiltInCalls.h"

#include <iterator>

#include "Text/TypedParams.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/CallBack.h"
#include "bridge/ProgramLaunch.h"
#include "bridge/PublicData.h"
#include "bridge/RegisteredFunctions.h"
#include "bridge/ScreenSnapshot.h"
#include "shell/ConfigFiles.h"

namespace bridge {
namespace {

bool Is(const std::wstring& name, const wchar_t* what) {
  return text::WideEqualsNoCase(name, what);
}

std::string Ansi(const MsgValue& v) { return win::WideToAnsi(ValueText(v)); }

// A script's outcome as the typed list the page receives: [ok, text].
std::wstring OutcomeList(const ScriptOutcome& r) {
  return text::PackJsonParams({text::JsParam(r.ok), text::JsParam(win::AnsiToWide(r.text))});
}

void MoveWindow(IPageFrame& frame, const BuiltInCall&, std::string&) { frame.RootMoveWindow(); }

void Max(IPageFrame& frame, const BuiltInCall&, std::string&) {
  if (!frame.IsIncSubProcForm()) frame.RootToggleMax();
}

void Min(IPageFrame& frame, const BuiltInCall&, std::string&) { frame.RootMin(); }

void Restore(IPageFrame& frame, const BuiltInCall&, std::string&) { frame.RootRestore(); }

void Close(IPageFrame& frame, const BuiltInCall&, std::string&) { frame.CloseFromPage(); }

void Show(IPageFrame& frame, const BuiltInCall& call, std::string&) {
  frame.OpenWindow(ReadShowRequest(call.Call(), false));
}

void PopBubble(IPageFrame& frame, const BuiltInCall& call, std::string&) {
  frame.OpenWindow(ReadShowRequest(call.Call(), true));
}

void QueryInfo(IPageFrame& frame, const BuiltInCall& call, std::string& reply) {
  reply = Is(ValueText(call.Page(0)), L"WindowState") ? frame.RootWindowState() : std::string();
}

void Get(IPageFrame& frame, const BuiltInCall& call, std::string& reply) {
  const std::wstring key = ValueText(call.Page(0));
  if (Is(key, L"Data")) {
    reply = frame.FormData();
  } else if (auto v = GetPublicData(win::WideToAnsi(key))) {
    reply = *v;
  } else {
    reply = Ansi(call.Page(1));
  }
}

void Set(IPageFrame& frame, const BuiltInCall& call, std::string& reply) {
  if (call.Pages() < 2) {
    reply = "False";
    return;
  }
  const std::wstring key = ValueText(call.Page(0));
  if (Is(key, L"Data")) {
    frame.SetFormData(Ansi(call.Page(1)));
  } else {
    SetPublicData(win::WideToAnsi(key), Ansi(call.Page(1)));
  }
  reply = "True";
}

void ScreenSnapshot(IPageFrame& frame, const BuiltInCall& call, std::string& reply) {
  std::wstring file;
  bool windowOnly = false;
  int quality = 85;
  if (call.Pages() >= 2) {
    file = ValueText(call.Page(0));
    windowOnly = ValueBool(call.Page(1), false);
    if (call.Pages() >= 3) quality = ValueInt(call.Page(2), 85);
  }
  try {
    file = SnapshotFileName(file);
    SaveScreenSnapshot(windowOnly ? frame.RootHandle() : nullptr, file, quality);
    reply = win::WideToAnsi(file);
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"ScreenSnapshot 异常：" + win::AnsiToWide(e.what()));
  }
}

void ModalResult(IPageFrame& frame, const BuiltInCall& call, std::string&) {
  frame.ModalResult(call.Call());
}

void LoadScript(IPageFrame& frame, const BuiltInCall& call, std::string&) {
  const ScriptOutcome r = frame.LoadScript(Ansi(call.Page(0)));
  CallJsParamFun(frame, call.CallerNo(), OutcomeList(r));
}

void RunScript(IPageFrame& frame, const BuiltInCall& call, std::string& reply) {
  const std::wstring list = OutcomeList(frame.RunScript(Ansi(call.Page(0))));
  if (call.CallerNo() > 0) CallJsParamFun(frame, call.CallerNo(), list);
  reply = win::WideToAnsi(list);
}

void CallScript(IPageFrame& frame, const BuiltInCall& call, std::string&) {
  const std::wstring list = frame.CallScript(Ansi(call.Page(0)), call.Call());
  if (call.CallerNo() > 0) CallJsParamFun(frame, call.CallerNo(), list);
}

void OpenZqbrowserCall(IPageFrame&, const BuiltInCall& call, std::string& reply) {
  const std::wstring extra = ValueText(call.Page(2));
  reply = OpenZqbrowser(ValueText(call.Page(0)), ValueBool(call.Page(1), false),
                        call.Pages() >= 3 ? &extra : nullptr)
              ? "true"
              : "false";
}

void OpenApp(IPageFrame&, const BuiltInCall& call, std::string& reply) {
  reply =
      OpenAppFromPage(ValueText(call.Page(0)), ValueText(call.Page(1)), ValueInt(call.Page(2), 0))
          ? "true"
          : "false";
}

void CallRegFunCall(IPageFrame&, const BuiltInCall& call, std::string&) { CallRegFun(call.Call()); }

void RegisterFun(IPageFrame& frame, const BuiltInCall& call, std::string& reply) {
  if (call.Call().args.size() < 3) {
    win::WriteLogMsgW(
        L"RegisterFun 参数不正确, 示例: Quillon.RegisterFun(\"函数名\", function(){});");
    reply = "false";
    return;
  }
  const std::string name = Ansi(call.Call().args[0]);
  if (TRegisteredFunctions::Get().Register(&frame, name, call.CallerNo())) {
    win::WriteLogMsg("注册成功：" + name);
    reply = "true";
    return;
  }
  win::WriteLogMsgW(L"RegisterFun 失败，当前函数" + win::AnsiToWide(name) + L"已经存在！执行替换");
  win::WriteLogMsgW(L"替换成功：" + win::AnsiToWide(name));
  reply = "false";
}

void GetControlParams(IPageFrame& frame, const BuiltInCall& call, std::string& reply) {
  if (call.Pages() < 4) return;
  const std::wstring cfg = ValueText(call.Page(0)), sec = ValueText(call.Page(1)),
                     key = ValueText(call.Page(2));
  if (cfg == L"Quillon" && Is(sec, L"Net") && Is(key, L"State")) {
    reply = frame.NetworkReachable() ? "1" : "0";
  } else if (rules::TBaseConfigSection* config = shell::GetConfigsManage().GetConfig(cfg)) {
    reply = win::WideToAnsi(config->GetParamsValue(sec, key, ValueText(call.Page(3))));
  } else {
    reply = Ansi(call.Page(3));
  }
}

void SetControlParams(IPageFrame&, const BuiltInCall& call, std::string& reply) {
  reply =
      call.Pages() >= 4 && shell::GetConfigsManage()
                               .GetConfigEx(ValueText(call.Page(0)))
                               ->SetParamsValue(ValueText(call.Page(1)), ValueText(call.Page(2)),
                                                ValueText(call.Page(3)))
          ? "1"
          : "0";
}

struct BuiltIn {
  const wchar_t* name;
  BuiltInHandler handler;
};

constexpr BuiltIn kBuiltIns[] = {
    {L"MoveWindow", &MoveWindow},
    {L"Max", &Max},
    {L"Min", &Min},
    {L"Restore", &Restore},
    {L"Close", &Close},
    {L"Show", &Show},
    {L"PopBubble", &PopBubble},
    {L"QueryInfo", &QueryInfo},
    {L"Get", &Get},
    {L"Set", &Set},
    {L"ScreenSnapshot", &ScreenSnapshot},
    {L"ModalResult", &ModalResult},
    {L"LoadScript", &LoadScript},
    {L"RunScript", &RunScript},
    {L"CallScript", &CallScript},
    {L"OpenZqbrowser", &OpenZqbrowserCall},
    {L"OpenApp", &OpenApp},
    {L"CallRegFun", &CallRegFunCall},
    {L"RegisterFun", &RegisterFun},
    {L"GetControlParams", &GetControlParams},
    {L"SetControlParams", &SetControlParams},
};

}  // namespace

BuiltInHandler FindBuiltIn(const std::wstring& name) {
  for (const BuiltIn& b : kBuiltIns) {
    if (Is(name, b.name)) return b.handler;
  }
  return nullptr;
}

}  // namespace bridge

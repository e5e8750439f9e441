/*
 * Answers the page functions that the frame handles itself. FindBuiltIn turns a name into a
 * handler, which reads the page's arguments through BuiltInCall and acts on the frame, on the
 * shared public data or through the router core. Answers travel in two ways: as ANSI text in
 * `reply`, or, for script results, as a typed list sent to the page function stored under the
 * caller number.
 */
#include "bridge/BuiltInCalls.h"

#include "Text/TypedParams.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/CallBack.h"
#include "bridge/PublicData.h"
#include "bridge/RegisteredFunctions.h"
#include "bridge/RouterCore.h"
#include "bridge/ScreenSnapshot.h"

namespace bridge {
namespace {

bool Is(const std::wstring& name, const wchar_t* what) {
  return text::WideEqualsNoCase(name, what);
}

std::string Ansi(const MsgValue& v) { return win::WideToAnsi(ValueText(v)); }

// A script's outcome as the typed list the page receives: [ok, text].
std::wstring OutcomeList(const ScriptOutcome& r) {
  // A script that succeeds with the text "5" gives a list of the boolean true and the text "5",
  // which CallJsParamFun can unpack into two separate arguments.
  return text::PackJsonParams({text::JsParam(r.ok), text::JsParam(win::AnsiToWide(r.text))});
}

}  // namespace

namespace builtin {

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
  // A query for another name than WindowState gets an empty reply.
  reply = Is(ValueText(call.Page(0)), L"WindowState") ? frame.RootWindowState() : std::string();
}

void Get(IPageFrame& frame, const BuiltInCall& call, std::string& reply) {
  // Looks in three places in turn: the reserved name "Data" means the frame's own form data,
  // another key is sought in the public data, and a key not found there gives the page's second
  // argument back as the default. Without that argument, Page yields an empty value.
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
  // A key without a value changes nothing. The check tells a missing value from an empty one,
  // since Page returns an empty value past the end.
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
  // File name and window flag are read only as a pair; with fewer than two page arguments the
  // defaults hold: an empty name for SnapshotFileName, no window handle and quality 85.
  if (call.Pages() >= 2) {
    file = ValueText(call.Page(0));
    windowOnly = ValueBool(call.Page(1), false);
    if (call.Pages() >= 3) quality = ValueInt(call.Page(2), 85);
  }
  try {
    // SnapshotFileName settles the final name first, because the same name is used for saving and
    // for the reply. If either step throws, the assignment to `reply` is not reached and the page
    // gets no file name.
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
  // The page does not wait for this function, so the outcome goes to its callback and `reply`
  // stays untouched.
  CallJsParamFun(frame, call.CallerNo(), OutcomeList(r));
}

void RunScript(IPageFrame& frame, const BuiltInCall& call, std::string& reply) {
  const std::wstring list = OutcomeList(frame.RunScript(Ansi(call.Page(0))));
  // The waiting page gets the list as its reply; a caller number above 0 additionally has the same
  // list delivered to the callback.
  if (call.CallerNo() > 0) CallJsParamFun(frame, call.CallerNo(), list);
  reply = win::WideToAnsi(list);
}

void CallScript(IPageFrame& frame, const BuiltInCall& call, std::string&) {
  // The frame's result is already a list text here, so it is passed on without OutcomeList. The
  // whole call goes along, which gives the script access to the remaining arguments.
  const std::wstring list = frame.CallScript(Ansi(call.Page(0)), call.Call());
  if (call.CallerNo() > 0) CallJsParamFun(frame, call.CallerNo(), list);
}

// Program launches, registered functions and named configurations answer as in the web-core
// forms' sink: their rules live in the router core.
void OpenZqbrowserCall(IPageFrame&, const BuiltInCall& call, std::string& reply) {
  reply = OpenZqbrowserReply(call.Call());
}

void OpenAppCall(IPageFrame&, const BuiltInCall& call, std::string& reply) {
  reply = OpenAppReply(call.Call());
}

void CallRegFunCall(IPageFrame&, const BuiltInCall& call, std::string&) { CallRegFun(call.Call()); }

void RegisterFunCall(IPageFrame& frame, const BuiltInCall& call, std::string& reply) {
  reply = RegisterFun(TRegisteredFunctions::Get(), frame, call.Call()).value_or("false");
}

void GetControlParams(IPageFrame& frame, const BuiltInCall& call, std::string& reply) {
  reply = ControlParamsReply(call.Call(), false, frame.NetworkReachable()).value_or("");
}

void SetControlParams(IPageFrame&, const BuiltInCall& call, std::string& reply) {
  // Shares ControlParamsReply with GetControlParams, the flag telling the two apart; no answer
  // becomes "0" here but an empty text there.
  reply = ControlParamsReply(call.Call(), true, false).value_or("0");
}

}  // namespace builtin

BuiltInHandler FindBuiltIn(const std::wstring& name) {
  for (const PageFunction& f : kPageFunctions) {
    // Rows without a handler, such as CallFun, are passed over, so their names give nullptr just
    // like unknown ones.
    if (f.builtIn && Is(name, f.name)) return f.builtIn;
  }
  return nullptr;
}

}  // namespace bridge

#include "webcore/CefCoreRouter.h"

#include <cstddef>
#include <iterator>

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "bridge/BuiltInCalls.h"
#include "bridge/CallBack.h"
#include "cache/ResManage.h"
#include "webcore/CefCoreEvent.h"
#include "webcore/FrmCefWebCore.h"
#include "webcore/WebCoreShow.h"

namespace webcore {
namespace {

std::string Ansi(const bridge::MsgValue& v) { return win::WideToAnsi(bridge::ValueText(v)); }

// The stand-alone browser needs two page arguments: the URL and its core.
constexpr size_t kMinBrowserArgs = 2;

std::string Id(const void* p) { return std::to_string(reinterpret_cast<std::uintptr_t>(p)); }

// The built-ins of the page-function table that the sink leaves to its host as page calls.
constexpr const wchar_t* kBuiltInsToHost[] = {L"LoadScript", L"RunScript", L"CallScript"};

}  // namespace

constexpr bridge::NamedRoute<TSinkRouter::Handler> TSinkRouter::kRoutes[] = {
    {L"MoveWindow", &TSinkRouter::MoveWindow},
    {L"Max", &TSinkRouter::Max},
    {L"Min", &TSinkRouter::Min},
    {L"Restore", &TSinkRouter::Restore},
    {L"Close", &TSinkRouter::Close},
    {L"Show", &TSinkRouter::Show},
    {L"PopBubble", &TSinkRouter::PopBubble},
    {L"QueryInfo", &TSinkRouter::QueryInfo},
    {L"Get", &TSinkRouter::Accepted},
    {L"Set", &TSinkRouter::Accepted},
    {L"ScreenSnapshot", &TSinkRouter::Accepted},
    {L"ModalResult", &TSinkRouter::Accepted},
    {L"OpenZqbrowser", &TSinkRouter::OpenZqbrowser},
    {L"OpenApp", &TSinkRouter::OpenApp},
    {L"CallRegFun", &TSinkRouter::CallRegFun},
    {L"RegisterFun", &TSinkRouter::RegisterFun},
    {L"GetControlParams", &TSinkRouter::GetControlParams},
    {L"SetControlParams", &TSinkRouter::SetControlParams},
};

// The routes name the frame's built-ins (bridge/BuiltInCalls.h), each once, and every built-in
// is routed or left to the host: a page function added to the table, or renamed there, does not
// build until the sink says what it does with it.
constexpr bool TSinkRouter::RoutesMatchBuiltIns() {
  std::size_t routed = 0;
  for (const auto& route : kRoutes) {
    if (!bridge::IsBuiltInName(route.name)) return false;
    for (const wchar_t* toHost : kBuiltInsToHost) {
      if (bridge::SamePageFunctionName(route.name, toHost)) return false;
    }
    for (const auto& other : kRoutes) {
      if (&other != &route && bridge::SamePageFunctionName(route.name, other.name)) return false;
    }
    ++routed;
  }
  std::size_t builtIns = 0;
  for (const bridge::PageFunction& f : bridge::kPageFunctions) builtIns += f.builtIn ? 1 : 0;
  for (const wchar_t* toHost : kBuiltInsToHost) {
    if (!bridge::IsBuiltInName(toHost)) return false;
  }
  return routed + std::size(kBuiltInsToHost) == builtIns;
}

TSinkRouter::TSinkRouter(TCefCoreEvent& sink) : TRouterCore(sink), sink_(sink) {
  static_assert(RoutesMatchBuiltIns(), "the sink's routes and the page functions' table differ");
}

HWND TSinkRouter::RouteWindow() { return sink_.Handle(); }

void TSinkRouter::Route(const bridge::PageCall& call) {
  try {
    if (const Handler* handler = bridge::FindRoute(kRoutes, call.name)) {
      (this->**handler)(call);
    } else {
      HostCall(call);
    }
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"路由异常：" + call.name + L" " + win::AnsiToWide(e.what()));
  }
}

void TSinkRouter::Reply(const bridge::PageCall& call, const std::string& reply,
                        const std::string* funName) {
  sink_.Form().TrySetCallEvent(call.CallerNo(), funName ? *funName : Ansi(call.Arg(0)),
                               win::WideToAnsi(call.ReplyEventName()), reply);
}

void TSinkRouter::MoveWindow(const bridge::PageCall&) { sink_.Form().MoveWindow(); }
void TSinkRouter::Max(const bridge::PageCall&) { sink_.Form().MaxOrNormalForm(); }
void TSinkRouter::Min(const bridge::PageCall&) { sink_.Form().MinWindow(); }
void TSinkRouter::Restore(const bridge::PageCall&) { sink_.Form().Restore(); }

void TSinkRouter::Close(const bridge::PageCall&) {
  TfrmCefWebCore& form = sink_.Form();
  form.SendWindowCloseEvent();
  if (!form.isIncSubProcForm()) form.CloseAPP();
}

void TSinkRouter::Show(const bridge::PageCall& call) {
  ShowWebCoreWindow(sink_.Form(), bridge::ReadShowRequest(call, false));
}

void TSinkRouter::PopBubble(const bridge::PageCall& call) {
  ShowWebCoreWindow(sink_.Form(), bridge::ReadShowRequest(call, true));
}

void TSinkRouter::QueryInfo(const bridge::PageCall& call) {
  std::string reply;
  try {
    if (text::WideEqualsNoCase(bridge::ValueText(call.Arg(0)), L"WindowState"))
      reply = bridge::WindowStateName(sink_.Form().WindowState());
  } catch (const std::exception& e) {
    win::WriteLogMsgW(L"ScreenSnapshot 异常：" + win::AnsiToWide(e.what()));
  }
  Reply(call, reply);
}

void TSinkRouter::Accepted(const bridge::PageCall&) {}

void TSinkRouter::OpenZqbrowser(const bridge::PageCall& call) {
  if (call.PageArgCount() >= kMinBrowserArgs) Reply(call, bridge::OpenZqbrowserReply(call));
}

// The program alone is enough: its parameters and show command are used when present, as in the
// browser frames (a page that names only the program would otherwise wait for its time-out).
void TSinkRouter::OpenApp(const bridge::PageCall& call) { Reply(call, bridge::OpenAppReply(call)); }

void TSinkRouter::CallRegFun(const bridge::PageCall& call) {
  bridge::CallRegFun(call, bridge::TRegisteredFunctions::WebCoreSinks());
}

void TSinkRouter::RegisterFun(const bridge::PageCall& call) {
  if (auto reply = bridge::RegisterFun(bridge::TRegisteredFunctions::WebCoreSinks(), sink_, call))
    Reply(call, *reply);
}

void TSinkRouter::GetControlParams(const bridge::PageCall& call) {
  if (auto reply = bridge::ControlParamsReply(call, false, cache::GetResManage()->FbCanConect()))
    Reply(call, *reply);
}

void TSinkRouter::SetControlParams(const bridge::PageCall& call) {
  if (auto reply = bridge::ControlParamsReply(call, true, false)) Reply(call, *reply);
}

void TSinkRouter::HostCall(const bridge::PageCall& call) {
  TfrmCefWebCore& form = sink_.Form();
  bridge::HostCall host = bridge::PrepareHostCall(sink_, call, "[" + Id(&sink_) + "] ");
  // Both lines of the call's start in one write of the day log: each line opens and closes the
  // file, which costs most of a call answered at once.
  win::WriteLogMsgs(
      {"DealBrowserProcessMessage [" + Id(host.context.get()) + "]", host.receivedLine});
  if (!host.sync) {
    std::string ignored;
    if (form.isNeedEvent())
      form.SendEvent(9, host.ansiName, ignored, true, *host.context.get(), host.callerNo);
    return;
  }
  // A waiting page is always answered, as a browser frame answers it: without a host handler
  // the answer is empty, where the page would otherwise stand still until its own time-out.
  std::string reply;
  const bridge::AtScopeEnd answer([&] { Reply(call, reply, &host.ansiName); });
  if (auto loaded = bridge::LoadResultReply(host.name, call)) {
    reply = *loaded;
    return;
  }
  if (form.isNeedEvent())
    form.SendEvent(10, host.ansiName, reply, true, *host.context.get(), host.callerNo);
}

}  // namespace webcore

#pragma once
// The core that the page-call routers of the browser frames (TPageCallRouter) and of the
// web-core forms (their engine event sink) share; its rules that need no window are in
// bridge/RouterRules.h. Each router keeps only what it does differently; the core holds:
// - the pending calls: each process message of the page is copied on the engine's thread and
//   only its id is posted to the host's window (message 2045);
// - the name table of a router (names compared without regard to case);
// - the caller context of a page call to the host program (web event 9 or 10), with the caller
//   description built from the call's arguments;
// - the built-ins both answer alike: "RegisterFun", "core.loadResult", the named
//   configurations, "OpenZqbrowser", "OpenApp", the window options of "Show" and "PopBubble"
//   and the answer of the host to a new window.
// Main thread, except Post.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bridge/PageCall.h"
#include "bridge/PageHost.h"
#include "bridge/PendingCalls.h"
#include "bridge/RegisteredFunctions.h"
#include "bridge/RouterRules.h"
#include "engine/CefProcessMessage.h"
#include "forms/Form.h"
#include "shell/CorvaneContext.h"

namespace bridge {

// Copies name and arguments with their types (binary, dictionary and list as other values).
PageCall CopyMessage(CefRefPtr<CefProcessMessage> message);

class TRouterCore {
 public:
  explicit TRouterCore(IPageHost& host) : host_(host) {}
  virtual ~TRouterCore() = default;
  TRouterCore(const TRouterCore&) = delete;
  TRouterCore& operator=(const TRouterCore&) = delete;

  // Engine thread: keeps the call and posts its id to the router's window (the host's, unless a
  // router has one of its own). True when posted.
  bool Post(CefRefPtr<CefProcessMessage> message);
  // 2045: routes the pending call with this id; an unknown id is ignored.
  void RoutePending(std::uintptr_t id);
  // Drops pending calls (the host goes away).
  void ClearPending() { pending_.Clear(); }
  // 2045 for a host that cannot route now (no engine browser): the call is dropped.
  void DropPending(std::uintptr_t id) { pending_.Take(id); }
  // The calls posted and not yet taken (for checks).
  size_t PendingCount() { return pending_.Size(); }

  virtual void Route(const PageCall& call) = 0;

 protected:
  // The window that routes the posted calls (message 2045).
  virtual HWND RouteWindow() { return host_.WebId(); }
  IPageHost& host_;

 private:
  TPendingTable<PageCall> pending_;
};

// A page call to the host program: the caller context (the host's window parameters,
// "FunName", the caller description as the call object's parameters), the called name, the
// caller number and whether the page waits for the answer.
struct HostCall {
  shell::ComRef<shell::TAppcontext> context;
  std::wstring name;
  std::string ansiName;
  std::string replyName;  // the reply event's name, converted once for the reply and its logs
  std::int32_t callerNo = 0;
  bool sync = false;
  // The day-log line of the received call ("cefBrowserProcessMessageReceived ..."), for the
  // router to write with any line of its own that goes with it.
  std::string receivedLine;
};
// Builds it; `logTag` names the router in its log line ("" for none).
HostCall PrepareHostCall(IPageHost& host, const PageCall& call, const std::string& logTag);

// The log line of a reply written for a waiting page. All three texts are ANSI already and go
// into the line as they are: a reply may be megabytes long, and a round trip through wide text
// would cost more than the call.
void LogReplyWritten(const std::string& replyName, const std::string& funName,
                     const std::string& reply);

// "RegisterFun"(name, function): registers the page function under the name for `host`; the
// reply is "true" for a new name and "false" when it replaced one. nullopt (and the usage line
// logged) for a call with fewer than three arguments.
std::optional<std::string> RegisterFun(TRegisteredFunctions& registry, IPageHost& host,
                                       const PageCall& call);

// "GetControlParams" and "SetControlParams"(configuration, section, key, default or value):
// the value (or "1"/"0" for the network state asked as "Quillon", "Net", "State"), or "1"/"0"
// whether the value was stored. nullopt for fewer than four page arguments.
std::optional<std::string> ControlParamsReply(const PageCall& call, bool set,
                                              bool networkReachable);

// "OpenZqbrowser"(URL, use IE, extra) and "OpenApp"(program, parameters, show command): "true"
// when the program started, else "false".
std::string OpenZqbrowserReply(const PageCall& call);
std::string OpenAppReply(const PageCall& call);

// "wsNormal", "wsMinimized", "wsMaximized".
std::string WindowStateName(forms::TWindowState state);

// The window options of a window a page opens with Show or PopBubble: the default window
// options, the page's size, "StayOnTop" "1", the keys the page's options name, "AsPopBubble".
shell::ComRef<shell::TControlParamsInf> ShowWindowOptions(const ShowRequest& request);
// A Boolean answer of the host ("true", "1" or "-1"; "false" or "0"), `def` for anything else.
bool AnswerBool(shell::TAppcontext& answered, const char* key, bool def);
// What the host answered to a new window (web event 2): false when it cancelled; a "URL" it
// named replaces `url`.
bool AcceptNewWindow(shell::TAppcontext& answered, std::string& url);
// A modal Show names a window that is showing: logged and told in an error box.
void ShowNameTakenError(HWND owner, const std::string& ansiWindowName);

}  // namespace bridge

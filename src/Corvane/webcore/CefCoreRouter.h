#pragma once
// The page-call router of a web-core form's event sink, on the router core it shares with the
// browser frames. Its own: a window command acts on the web-core form; "Show" and "PopBubble"
// open web-core forms; "Get", "Set" and "ScreenSnapshot" are accepted and do nothing (a
// synchronous one waits for its own time-out); "ModalResult" is not handled; "LoadScript",
// "RunScript" and "CallScript" reach the host as page calls (a synchronous one is answered, empty
// when the form has no host handler); a reply is written only where a call has one, through the
// form (TrySetCallEvent). Main thread.
#include "bridge/RouterCore.h"

namespace webcore {

class TCefCoreEvent;

class TSinkRouter final : public bridge::TRouterCore {
 public:
  explicit TSinkRouter(TCefCoreEvent& sink);
  void Route(const bridge::PageCall& call) override;

 protected:
  HWND RouteWindow() override;

 private:
  using Handler = void (TSinkRouter::*)(const bridge::PageCall&);
  static const bridge::NamedRoute<Handler> kRoutes[];
  static constexpr bool RoutesMatchBuiltIns();

  void MoveWindow(const bridge::PageCall& call);
  void Max(const bridge::PageCall& call);
  void Min(const bridge::PageCall& call);
  void Restore(const bridge::PageCall& call);
  void Close(const bridge::PageCall& call);
  void Show(const bridge::PageCall& call);
  void PopBubble(const bridge::PageCall& call);
  void QueryInfo(const bridge::PageCall& call);
  void Accepted(const bridge::PageCall& call);
  void OpenZqbrowser(const bridge::PageCall& call);
  void OpenApp(const bridge::PageCall& call);
  void CallRegFun(const bridge::PageCall& call);
  void RegisterFun(const bridge::PageCall& call);
  void GetControlParams(const bridge::PageCall& call);
  void SetControlParams(const bridge::PageCall& call);
  void HostCall(const bridge::PageCall& call);
  // TrySetCallEvent of the form for the call: its caller number, function name (argument 0
  // unless given) and reply event name.
  void Reply(const bridge::PageCall& call, const std::string& reply,
             const std::string* funName = nullptr);

  TCefCoreEvent& sink_;
};

}  // namespace webcore

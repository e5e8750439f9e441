#pragma once
// Web events of a browser frame: the context every event and page call carries, and SendEvent,
// which calls the host's event handler or, in a window-process child without one, hands the
// event to the parent process through the cross-process block. Main thread only.
#include <string>

#include "bridge/PageFrame.h"
#include "corvane/HostHandler.h"
#include "shell/CorvaneContext.h"

namespace bridge {

// The parent's answer that stops a child's events for good.
inline constexpr char kNoWebBrowserEvent[] = "NONEWebBrowserEvent";
// Limit for the cross-process block's lock.
inline constexpr DWORD kCrossBlockLockMs = 3000;
// Layout of the cross-process event record.
inline constexpr size_t kCrossEventNameOffset = 4;
inline constexpr size_t kCrossEventNameMax = 200;
inline constexpr size_t kCrossEventTextOffset = 205;

// A new context with the page host's web ID and the window parameters "IsUserIE",
// "OpenState", "SrcUrl" and "RootHandle"; caller number 0.
shell::ComRef<shell::TAppcontext> NewEventContext(IPageHost& frame);

class TEventSender {
 public:
  // Raises web event `type` named `name`. With a host handler: calls it and `reply` gets the
  // result text of the context's call object. Without one: sends the event and `reply` (its
  // parameter text) to the parent process and `reply` gets the parent's answer. True when the
  // event reached a handler.
  bool SendEvent(IEventHost& host, int type, const std::string& name, std::string& reply,
                 shell::TAppcontext& context, int callerNo, const std::string& ansiUrl);

 private:
  bool SendToParent(IEventHost& host, int type, const std::string& name, std::string& reply);
  bool bCanSendEvent = true;  // cleared once for good by the parent's "NONEWebBrowserEvent"
};

}  // namespace bridge

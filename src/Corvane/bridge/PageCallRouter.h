#pragma once
// The browser side of page calls for one frame: copies each process message of the page into a
// pending record (the engine's thread posts only the record's id to the frame's window, message
// 2045), routes it by name to the built-in window and utility functions or to the host program
// as web event 9 or 10, and writes the replies of synchronous calls into the reply block the
// call names. Main thread only, except CopyMessage.
#include <string>

#include "bridge/PageCall.h"
#include "bridge/PageFrame.h"
#include "bridge/PendingCalls.h"
#include "bridge/ReplyBlock.h"
#include "bridge/WebEvents.h"
#include "engine/CefProcessMessage.h"

namespace bridge {

// Message 2045: WParam is the id of a pending page call of the frame.
inline constexpr UINT kWmRoutePageCall = 2045;

// Copies name and arguments with their types (binary, dictionary and list as other values).
PageCall CopyMessage(CefRefPtr<CefProcessMessage> message);

class TPageCallRouter {
 public:
  explicit TPageCallRouter(IPageFrame& frame) : frame_(frame) {}

  // Engine thread: keeps the call and posts its id to the frame's window. True when posted.
  bool Post(CefRefPtr<CefProcessMessage> message);
  // 2045: routes the pending call with this id; an unknown id is ignored.
  void RoutePending(std::uintptr_t id);
  // Drops pending calls (the frame goes away).
  void ClearPending() { pending_.Clear(); }

  void Route(const PageCall& call);

  // Raises a web event of the frame (SendEvent).
  bool SendEvent(int type, const std::string& name, std::string& reply, shell::TAppcontext& context,
                 int callerNo);
  TEventSender& Events() { return events_; }

 private:
  // Routes a built-in; false when the name is none. `reply` gets the synchronous answer.
  bool RouteBuiltIn(const PageCall& call, std::string& reply);
  void RouteGeneric(const PageCall& call);
  void WriteReply(const std::string& replyEventName, const std::string& reply);

  IPageFrame& frame_;
  TPendingTable<PageCall> pending_;
  TReplyWriter FRetDataMem;
  TEventSender events_;
};

}  // namespace bridge

#pragma once
// The browser side of page calls for one frame: on the router core (pending calls posted to the
// frame's window as message 2045), routes each call by name to the built-in window and utility
// functions or to the host program as web event 9 or 10, and writes the replies of synchronous
// calls into the reply block the call names. Main thread only, except Post.
#include <string>

#include "bridge/PageCall.h"
#include "bridge/PageFrame.h"
#include "bridge/ReplyBlock.h"
#include "bridge/RouterCore.h"
#include "bridge/WebEvents.h"

namespace bridge {

class TPageCallRouter final : public TRouterCore {
 public:
  explicit TPageCallRouter(IPageFrame& frame) : TRouterCore(frame), frame_(frame) {}

  void Route(const PageCall& call) override;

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
  TReplyWriter FRetDataMem;
  TEventSender events_;
};

}  // namespace bridge

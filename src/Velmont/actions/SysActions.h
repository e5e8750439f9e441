#pragma once
// TSys: the namespace "sys": encryption of texts for pages, start-up timings and a test action.
// No state; every action but InitEnvironment may run on the action worker.
#include "actions/ActionTypes.h"
#include "actions/CallerContext.h"

namespace velmont::actions {

class TSys : public TBusinessObject {
 public:
  explicit TSys(ActionHost&) {}
  static CefAction Declaration();

  ActionResult InitEnvironment(TCallerContext*) { return std::nullopt; }
  // Arg 1 in the AES string format (length prefix, 128-bit key); "" without it or on error.
  ActionResult EncryptStr(TCallerContext* context);
  // The reverse; "" without argument or on any error (bad hexadecimal, bad length).
  ActionResult DecryptStr(TCallerContext* context);
  // "LoadTime" or "InitTime" (any case): milliseconds as decimal text; "0" otherwise.
  ActionResult Status(TCallerContext* context);
  ActionResult test(TCallerContext*);
};

}  // namespace velmont::actions

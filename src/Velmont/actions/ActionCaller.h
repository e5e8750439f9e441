#pragma once
// What runs a business action by name with a caller context: the action router
// (actions/ActionRouter.h). The notification worker fetches the message center's messages
// through it; the router owns that worker, so the worker knows the router only by this face.
#include <memory>
#include <string>

#include "actions/CallerContext.h"

namespace velmont::actions {

class IActionCaller {
 public:
  // See TActionRouter::CallActionFun.
  virtual int CallActionFun(const std::string& name, std::unique_ptr<TCallerContext>& context) = 0;

 protected:
  ~IActionCaller() = default;
};

}  // namespace velmont::actions

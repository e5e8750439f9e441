#pragma once
// TAppContext: the binder's companion for the framework's named contexts; each export resolved
// on first use.
#include <string>

#include "framework/ProcSlot.h"

namespace velmont::framework {

class TAppContext {
 public:
  // False when the name is taken (the first pointer stays).
  bool RegContext(const std::string& name, void* context);
  // False when the name is not registered.
  bool UnRegContext(const std::string& name, void* context);
  // The registered pointer, or nullptr.
  void* GetContext(const std::string& name);

 private:
  ProcSlot regContext_, unRegContext_, getContext_;
};

}  // namespace velmont::framework

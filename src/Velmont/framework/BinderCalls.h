#pragma once
// What the binder's companion for calls into pages (framework/JsCaller.h) needs of the binder
// (framework/Corvane.h), which owns it: a fresh context and a day-log line. Any thread.
#include <string_view>

#include "corvane/ContextIntf.h"
#include "framework/ContextRefs.h"

namespace velmont::framework {

class IBinderCalls {
 public:
  // A new context with the defaults of new windows (the export GetAppContext).
  virtual ComPtr<IAppContext> GetAppContext() = 0;
  // One line in the framework's day log (ANSI text).
  virtual void WriteLog(std::string_view ansiText) = 0;

 protected:
  ~IBinderCalls() = default;
};

}  // namespace velmont::framework

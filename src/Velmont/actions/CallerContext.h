#pragma once
// TCallerContext: one business-action call: the page call's context (or one made for a native
// caller) and the result text. Made on the thread that routes the call; when the call is
// queued, it belongs to the worker that runs it.
#include <windows.h>

#include <string>

#include "framework/ContextRefs.h"

namespace velmont::actions {

class TCallerContext {
 public:
  // Throws std::invalid_argument "TCallerContext.Create 必须传aCallerParam" without a context.
  explicit TCallerContext(framework::ComPtr<IAppContext> callerParam);

  IAppContext& CallerParam() const { return *callerParam_.Get(); }
  int CallerNO() const { return callerParam_->CallerNO(); }
  HWND WebID() const { return callerParam_->WebID(); }
  framework::ComPtr<IJsCallerInf> JsCaller() const;
  framework::ComPtr<IControlParamsInf> ControlParams() const;

  // The call's arguments (ANSI in the call object, wide here); "" or `def` when absent.
  int ArgCount() const;
  std::wstring ArgText(int index) const;
  int ArgInt(int index, int def) const;

  // The result (ANSI), empty at start.
  std::string FRetValue;

 private:
  framework::ComPtr<IAppContext> callerParam_;
};

}  // namespace velmont::actions

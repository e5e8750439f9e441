#pragma once
// TJsCaller: the binder's companion for calls into pages: page functions registered by pages
// (the export CallRegisterFun), results sent to a page's frame window, and caller descriptions.
#include <windows.h>

#include <memory>
#include <string>

#include "framework/BinderCalls.h"
#include "framework/CallerParam.h"
#include "framework/ParamPacking.h"
#include "framework/ProcSlot.h"

namespace velmont::framework {

class TJsCaller {
 public:
  explicit TJsCaller(IBinderCalls& binder) : binder_(binder) {}

  // Calls the page functions registered under `name` with the arguments (packed into the call
  // object of a fresh context); the export's answer (true when a page took the call). Throws
  // EPackParams for an argument kind that cannot travel. Any thread (the notification worker
  // calls it).
  bool CallRegisterFun(const std::string& name, const TypedArgs& args);

  // Sends the result text (ANSI) for the page call `callerNo` to the frame window `webId`
  // (WM_WEB_CALL_RESULT); true when the window answered 100. Logs "CallJsFunction
  // iCallerNo=%d" before and "... Result =%s" after. Any thread: the message is sent, so the
  // caller waits until the frame has handled it.
  bool CallJsFunction(HWND webId, int callerNo, const std::string& result);

  // A view of a caller description text.
  std::unique_ptr<TCallerParam> getCallerParams(const std::wstring& description);

 private:
  IBinderCalls& binder_;
  ProcSlot callRegisterFun_;
};

}  // namespace velmont::framework

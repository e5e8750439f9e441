/*
 * Carries calls and results from the program to pages. CallRegisterFun goes through an export with
 * a call object taken from a new context, while CallJsFunction sends a window message directly;
 * both use the binder, for the context or for the log.
 */
#include "framework/JsCaller.h"

#include "corvane/CorvaneApi.h"
#include "corvane/HostMessages.h"
#include "framework/ContextRefs.h"

namespace velmont::framework {

bool TJsCaller::CallRegisterFun(const std::string& name, const TypedArgs& args) {
  auto fn = callRegisterFun_.As<decltype(&::CallRegisterFun)>("CallRegisterFun");
  ComPtr<IAppContext> context = binder_.GetAppContext();
  if (!context) return false;
  ComPtr<IJsCallerInf> caller = JsCallerOf(*context.Get());
  if (!caller) return false;
  // Packing comes before the export call, so an argument that throws here means no page function
  // is called.
  PackParamsToJsCaller(*caller.Get(), args);
  return fn(name.c_str(), caller.Get()) != 0;
}

bool TJsCaller::CallJsFunction(HWND webId, int callerNo, const std::string& result) {
  binder_.WriteLog("CallJsFunction iCallerNo=" + std::to_string(callerNo));
  const bool handled =
      ::SendMessageW(webId, corvane::WM_WEB_CALL_RESULT, WPARAM(callerNo),
                     reinterpret_cast<LPARAM>(result.c_str())) == corvane::kHandled;
  binder_.WriteLog("CallJsFunction iCallerNo=" + std::to_string(callerNo) +
                   " Result =" + (handled ? "-1" : "0"));
  return handled;
}

std::unique_ptr<TCallerParam> TJsCaller::getCallerParams(const std::wstring& description) {
  return std::make_unique<TCallerParam>(description);
}

}  // namespace velmont::framework

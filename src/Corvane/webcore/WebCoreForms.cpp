/*
 * Creates web-core forms on either core and passes page-function calls to the registry of the
 * web-core sinks.
 */
#include "webcore/WebCoreForms.h"

#include "bridge/CallBack.h"
#include "forms/Application.h"
#include "webcore/FrmCefWebCore.h"
#include "webcore/FrmIEWebCore.h"

namespace webcore {

TFrmBaseWebCore* NewWebCoreForm(bool useIE) {
  if (useIE) return forms::Application().CreateForm<TfrmIEWebCore>();
  return forms::Application().CreateForm<TfrmCefWebCore>();
}

HWND GetWebCoreFormEx(bool useIE, void* userContext, corvane::TProcWebBrowserEventEx handler) {
  TFrmBaseWebCore* form = NewWebCoreForm(useIE);
  // The handler and context are set before the window handle is handed out, so the host never
  // holds a form without them.
  form->SetOnWebEventEx(handler);
  form->SetUserContext(userContext);
  return form->Handle();
}

bool CallRegisterFunSim(const std::string& ansiName, IJsCallerInf* args) {
  return bridge::CallRegisterFun(ansiName, args, bridge::TRegisteredFunctions::WebCoreSinks()) != 0;
}

}  // namespace webcore

// Handlers of the web-login forms' page methods. Those that need the module refuse the call when
// it is not available; a form of no size is not shown.
#include "BridgeMethods.h"
#include "CallbackHolders.h"
#include "bridges/WebFormMethods.h"
#include "bridges/BridgeObjects.h"

namespace nimbrel::methods {
namespace {

constexpr wchar_t kUnavailable[] = L"WebForm不可用！";

bridges::TWebFormMethods& WebForm() { return Live(bridges::WebForm()); }

// The page object when the module is available; nullptr after refusing the call.
bridges::TWebFormMethods* Available(HandlerCall& call) {
  bridges::TWebFormMethods& form = WebForm();
  if (form.Enable()) return &form;
  call.Refuse(kUnavailable);
  return nullptr;
}

ostools::OleVariant Kept(HandlerCall& call, int index, bool twoValues = false) {
  return LastingCallbackVariant(call.Context(), call.Text(index), twoValues);
}

}  // namespace

void WebFormEnable(WebObject&, HandlerCall& call) { call.AnswerBool(WebForm().Enable()); }
void WebFormGetCompanyBindType(WebObject&, HandlerCall& call) {
  if (auto* form = Available(call)) call.AnswerText(form->CompanyBindType());
}
void WebFormSetCompanyBindType(WebObject&, HandlerCall& call) {
  if (auto* form = Available(call)) {
    form->SetCompanyBindType(call.Text(0));
    call.AnswerNone();
  }
}
void WebFormShow(WebObject&, HandlerCall& call) {
  const std::int32_t width = call.Int(1), height = call.Int(2);
  if (width < 1 || height < 1) {
    call.AnswerInt(0);
    return;
  }
  if (auto* form = Available(call)) {
    call.AnswerInt(form->Show(call.Text(0), width, height, call.Text(3)));
  }
}
void WebFormShowModal(WebObject&, HandlerCall& call) {
  const std::int32_t width = call.Int(1), height = call.Int(2);
  if (width < 1 || height < 1) {
    call.AnswerBool(false);
    return;
  }
  call.AnswerBool(WebForm().ShowModal(call.Context(), call.Text(0), width, height, Kept(call, 3)));
}
void WebFormOnAddCompany(WebObject&, HandlerCall& call) {
  if (auto* form = Available(call)) call.AnswerBool(form->OnAddCompany(Kept(call, 0)));
}
void WebFormOnUpdateUserInfo(WebObject&, HandlerCall& call) {
  if (auto* form = Available(call)) call.AnswerBool(form->OnUpdateUserInfo(Kept(call, 0)));
}
void WebFormOnGetMessage(WebObject&, HandlerCall& call) {
  if (auto* form = Available(call)) call.AnswerBool(form->OnGetMessage(Kept(call, 0, true)));
}

}  // namespace nimbrel::methods

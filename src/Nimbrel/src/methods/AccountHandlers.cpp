// Handlers of the account module's page methods: each refuses the call when the module is not
// available.
#include "BridgeMethods.h"
#include "CallbackHolders.h"
#include "bridges/KQAccountMeths.h"
#include "bridges/BridgeObjects.h"

namespace nimbrel::methods {
namespace {

constexpr wchar_t kUnavailable[] = L"KQAccount不可用！";

// The page object when the module is available; nullptr after refusing the call.
bridges::TKQAccountMeths* Available(HandlerCall& call) {
  // There are two ways to fail: Live throws when the bridge object is already gone, while a module
  // that is present but not enabled is refused with the message. After nullptr a handler must not
  // answer, because the call has been refused already.
  bridges::TKQAccountMeths& account = Live(bridges::KQAccount());
  if (account.Enable()) return &account;
  call.Refuse(kUnavailable);
  return nullptr;
}

}  // namespace

// Does not go through Available, so a page can ask about the module and get false where the other
// handlers would refuse.
void KQAccountEnable(WebObject&, HandlerCall& call) {
  call.AnswerBool(Live(bridges::KQAccount()).Enable());
}
void KQAccountConfig(WebObject&, HandlerCall& call) {
  if (auto* account = Available(call)) call.AnswerBool(account->Config(call.Text(0), call.Text(1)));
}
void KQAccountAppID(WebObject&, HandlerCall& call) {
  if (auto* account = Available(call)) call.AnswerText(account->AppId());
}
void KQAccountSecret(WebObject&, HandlerCall& call) {
  if (auto* account = Available(call)) call.AnswerText(account->AppSecret());
}
void KQAccountGetDomain(WebObject&, HandlerCall& call) {
  if (auto* account = Available(call)) call.AnswerText(account->Domain());
}
void KQAccountSetDomain(WebObject&, HandlerCall& call) {
  if (auto* account = Available(call)) {
    account->SetDomain(call.Text(0));
    call.AnswerNone();
  }
}
void KQAccountLogined(WebObject&, HandlerCall& call) {
  if (auto* account = Available(call)) call.AnswerBool(account->Logined());
}
void KQAccountGetLoginedUser(WebObject&, HandlerCall& call) {
  if (auto* account = Available(call)) {
    // Sent as JSON, so the page receives a value and not a quoted string. Without a login the
    // answer is the literal null, since an empty text would not be valid JSON.
    call.AnswerJson(account->Logined() ? account->LoginedUser() : L"null");
  }
}
void KQAccountSetLoginedUser(WebObject&, HandlerCall& call) {
  if (auto* account = Available(call)) {
    account->SetLoginedUser(call.Text(0));
    // True says only that the text was passed on; it does not tell what the module made of it.
    call.AnswerBool(true);
  }
}
void KQAccountOnLoginUserChanged(WebObject&, HandlerCall& call) {
  if (auto* account = Available(call)) {
    // The page's first argument becomes a callback variant tied to this call's context, and the
    // module's own result is the answer.
    call.AnswerBool(
        account->OnLoginUserChanged(LastingCallbackVariant(call.Context(), call.Text(0), false)));
  }
}

}  // namespace nimbrel::methods

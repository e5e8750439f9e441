// Handlers of identifiers, digests, ciphers, system facts and the portal product's information.
#include "MachineMethods.h"
#include "machine/CryptoOps.h"
#include "machine/SystemOps.h"

namespace nimbrel::methods {

// The web object stays unnamed in these handlers because they need only the call, but the
// parameter has to remain to match the declarations in MachineMethods.h.
void CreateTimeStamp(WebObject&, HandlerCall& call) { call.AnswerText(machine::CreateTimeStamp()); }
void CreateAppKey(WebObject&, HandlerCall& call) {
  // The three texts are passed by position; swapping two would still compile.
  call.AnswerText(machine::CreateAppKey(call.Text(0), call.Text(1), call.Text(2)));
}
void CreateGUID(WebObject&, HandlerCall& call) { call.AnswerText(machine::CreateGUID()); }
void GetStrMd5Code(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::GetStrMd5Code(call.Text(0)));
}
void GetStrSHA1Code(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::GetStrSHA1Code(call.Text(0)));
}
void AESEncrypt(WebObject&, HandlerCall& call) {
  // Both values come from the page; unlike EvalEncryptScript, this handler adds no built-in key.
  call.AnswerText(machine::AESEncrypt(call.Text(0), call.Text(1)));
}
void AESDecrypt(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::AESDecrypt(call.Text(0), call.Text(1)));
}
void Base64Encode(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::Base64Encode(call.Text(0)));
}
void Base64Decode(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::Base64Decode(call.Text(0)));
}

// System facts go out through AnswerJson, while the digests and ciphers above use AnswerText, so
// the answer method has to fit what the operation returns.
void GetOSInfo(WebObject&, HandlerCall& call) { call.AnswerJson(machine::GetOSInfo()); }
void GetMacAddress(WebObject&, HandlerCall& call) { call.AnswerJson(machine::GetMacAddress()); }
void GetMemoryStatus(WebObject&, HandlerCall& call) { call.AnswerJson(machine::GetMemoryStatus()); }

void GetZQPortalAppInfo(WebObject&, HandlerCall& call) {
  // Argument 0 is passed on unchanged, so an empty text is left for the operation to handle.
  call.AnswerJson(machine::GetZQPortalAppInfo(call.Text(0)));
}
void GetZQPortalNsrInfos(WebObject&, HandlerCall& call) {
  call.AnswerJson(machine::GetZQPortalNsrInfos(call.Text(0)));
}

}  // namespace nimbrel::methods

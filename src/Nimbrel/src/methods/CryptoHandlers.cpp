// Handlers of identifiers, digests, ciphers, system facts and the portal product's information.
#include "MachineMethods.h"
#include "ops/CryptoOps.h"
#include "ops/SystemOps.h"

namespace nimbrel::methods {

void CreateTimeStamp(WebObject&, HandlerCall& call) { call.AnswerText(ops::CreateTimeStamp()); }
void CreateAppKey(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::CreateAppKey(call.Text(0), call.Text(1), call.Text(2)));
}
void CreateGUID(WebObject&, HandlerCall& call) { call.AnswerText(ops::CreateGUID()); }
void GetStrMd5Code(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetStrMd5Code(call.Text(0)));
}
void GetStrSHA1Code(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetStrSHA1Code(call.Text(0)));
}
void AESEncrypt(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::AESEncrypt(call.Text(0), call.Text(1)));
}
void AESDecrypt(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::AESDecrypt(call.Text(0), call.Text(1)));
}
void Base64Encode(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::Base64Encode(call.Text(0)));
}
void Base64Decode(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::Base64Decode(call.Text(0)));
}

void GetOSInfo(WebObject&, HandlerCall& call) { call.AnswerJson(ops::GetOSInfo()); }
void GetMacAddress(WebObject&, HandlerCall& call) { call.AnswerJson(ops::GetMacAddress()); }
void GetMemoryStatus(WebObject&, HandlerCall& call) { call.AnswerJson(ops::GetMemoryStatus()); }

void GetZQPortalAppInfo(WebObject&, HandlerCall& call) {
  call.AnswerJson(ops::GetZQPortalAppInfo(call.Text(0)));
}
void GetZQPortalNsrInfos(WebObject&, HandlerCall& call) {
  call.AnswerJson(ops::GetZQPortalNsrInfos(call.Text(0)));
}

}  // namespace nimbrel::methods

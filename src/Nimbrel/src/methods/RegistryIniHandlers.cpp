// Handlers of the registry, INI files and the clipboard.
#include "MachineMethods.h"
#include "ops/IniRegistryOps.h"
#include "ops/ProcessOps.h"

namespace nimbrel::methods {

void RegKeyExists(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::RegKeyExists(call.Text(0)));
}
void GetRegKeyValue(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetRegKeyValue(std::uint32_t(call.Int(0)), call.Text(1)));
}
void SetRegKeyValue(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::SetRegKeyValue(std::uint32_t(call.Int(0)), call.Text(1), call.Text(2)));
}
void DeleteRegKey(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::DeleteRegKey(std::uint32_t(call.Int(0)), call.Text(1)));
}

void GetIniSections(WebObject&, HandlerCall& call) {
  call.AnswerJson(ops::GetIniSections(call.Text(0)));
}
void GetIniSectionValues(WebObject&, HandlerCall& call) {
  call.AnswerJson(ops::GetIniSectionValues(call.Text(0), call.Text(1)));
}
void GetIniValue(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::GetIniValue(call.Text(0), call.Text(1), call.Text(2), call.Text(3)));
}
void SetIniValue(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::SetIniValue(call.Text(0), call.Text(1), call.Text(2), call.Text(3)));
}
void DeleteIniSection(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::DeleteIniSection(call.Text(0), call.Text(1)));
}
void DeleteIniKey(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::DeleteIniKey(call.Text(0), call.Text(1), call.Text(2)));
}

void CopyStrToClip(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::CopyStrToClip(call.Text(0)));
}

}  // namespace nimbrel::methods

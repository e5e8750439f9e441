// Handlers of the registry, INI files and the clipboard.
#include "MachineMethods.h"
#include "machine/IniRegistryOps.h"
#include "machine/ProcessOps.h"

namespace nimbrel::methods {

// Serves registry, INI and clipboard calls by passing the page's arguments to machine:: functions
// and answering with their results. The methods that read, write or delete a registry value or key
// take a root number first, while this check takes the name alone.
void RegKeyExists(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::RegKeyExists(call.Text(0)));
}
void GetRegKeyValue(WebObject&, HandlerCall& call) {
  call.AnswerText(machine::GetRegKeyValue(std::uint32_t(call.Int(0)), call.Text(1)));
}
void SetRegKeyValue(WebObject&, HandlerCall& call) {
  // The root is cut to its low 32 bits, so a negative number wraps: -1 becomes 4294967295.
  call.AnswerBool(machine::SetRegKeyValue(std::uint32_t(call.Int(0)), call.Text(1), call.Text(2)));
}
void DeleteRegKey(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::DeleteRegKey(std::uint32_t(call.Int(0)), call.Text(1)));
}

void GetIniSections(WebObject&, HandlerCall& call) {
  call.AnswerJson(machine::GetIniSections(call.Text(0)));
}
void GetIniSectionValues(WebObject&, HandlerCall& call) {
  call.AnswerJson(machine::GetIniSectionValues(call.Text(0), call.Text(1)));
}
void GetIniValue(WebObject&, HandlerCall& call) {
  // The last argument is the row's "def" here, but in SetIniValue the same position holds the
  // value to write.
  call.AnswerText(machine::GetIniValue(call.Text(0), call.Text(1), call.Text(2), call.Text(3)));
}
void SetIniValue(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::SetIniValue(call.Text(0), call.Text(1), call.Text(2), call.Text(3)));
}
void DeleteIniSection(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::DeleteIniSection(call.Text(0), call.Text(1)));
}
void DeleteIniKey(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::DeleteIniKey(call.Text(0), call.Text(1), call.Text(2)));
}

void CopyStrToClip(WebObject&, HandlerCall& call) {
  call.AnswerBool(machine::CopyStrToClip(call.Text(0)));
}

}  // namespace nimbrel::methods

/*
 * Prepares JSON text for log lines: the text is parsed, the tree is walked and changed in place,
 * and the result is written out again. Member names decide what is replaced, and MaskSecret forms
 * the replacement.
 */
#include "logic/SecretRules.h"

#include "Text/JsonMembers.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"

namespace velmont::logic {
namespace {

bool SecretName(const std::string& name) {
  const std::wstring lower = text::LowerText(text::Utf8ToWide(name));
  // The words must be lower case because the name was lowered before; "accessToken" matches
  // through "token".
  for (const wchar_t* word : {L"token", L"password", L"secret"}) {
    if (lower.find(word) != std::wstring::npos) return true;
  }
  return false;
}

void Redact(text::ojson& value) {
  if (value.is_object()) {
    for (auto& [name, member] : value.items()) {
      if (SecretName(name) && !member.is_structured()) {
        // The length is that of the value's text: "abcd" becomes "***(4)".
        member = text::WideToUtf8(MaskSecret(text::JsonText(member)));
      } else {
        Redact(member);
      }
    }
  } else if (value.is_array()) {
    for (text::ojson& element : value) Redact(element);
  }
}

}  // namespace

std::wstring MaskSecret(std::wstring_view secret) {
  return secret.empty() ? std::wstring() : L"***(" + std::to_wstring(secret.size()) + L")";
}

std::wstring RedactJsonSecrets(std::wstring_view jsonText) {
  auto root = text::ParseJsonText(jsonText);
  if (!root) return L"<text of " + std::to_wstring(jsonText.size()) + L" characters>";
  Redact(*root);
  return text::Utf8ToWide(root->dump());
}

}  // namespace velmont::logic

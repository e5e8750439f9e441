/*
 * Picks single settings out of JSON texts and falls back whenever a step of the lookup fails.
 * ReadEnviParamsValue ignores case in section and key, while the environment check and the
 * manifest lookup go through exact member names. ChooseAppId takes an already read value as its
 * first choice and parses the manifest only when that value is empty.
 */
#include "logic/EnviParamsRules.h"

#include "Text/JsonMembers.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"

namespace velmont::logic {
namespace {

// The text of an exact-named member of an object, "" when missing.
std::wstring ExactMemberText(const text::ojson& object, const char* name) {
  // ChooseAppId passes its parsed root unchecked, so a manifest that is an array or a number ends
  // here with "".
  if (!object.is_object()) return {};
  const auto it = object.find(name);
  return it == object.end() ? std::wstring() : text::JsonText(*it);
}

}  // namespace

std::wstring ReadEnviParamsValue(std::wstring_view jsonText, std::wstring_view section,
                                 std::wstring_view key, const std::wstring& def) {
  const auto root = text::ParseJsonText(jsonText);
  if (!root || !root->is_object()) return def;
  const text::ojson* sec = text::FindMemberNoCase(*root, section);
  if (!sec || !sec->is_object()) return def;
  const text::ojson* value = text::FindMemberNoCase(*sec, key);
  if (!value) return def;
  // Trimmed before the empty test, so a value made only of blanks also gives `def`.
  const std::wstring text = text::TrimControl(text::JsonText(*value));
  return text.empty() ? def : text;
}

bool IsQovHandOffEnvironment(std::wstring_view jsonText) {
  const auto root = text::ParseJsonText(jsonText);
  if (!root || !root->is_object()) return false;
  const auto envi = root->find("EnviParams");
  if (envi == root->end() || !envi->is_object()) return false;
  const std::wstring area = ExactMemberText(*envi, "areaCode");
  const std::wstring appId = ExactMemberText(*envi, "appID");
  // Only the first two characters count: "1301" passes, while "1" already fails on its length.
  return area.size() >= 2 && text::WideEqualsNoCase(area.substr(0, 2), L"13") &&
         text::WideEqualsNoCase(appId, L"HB_VESK_YQHS");
}

std::wstring ChooseAppId(const std::wstring& enviParamsValue, std::wstring_view manifestText) {
  if (!enviParamsValue.empty()) return enviParamsValue;
  // A manifest that does not parse is treated like one without the member and leads to the fixed
  // name.
  if (const auto manifest = text::ParseJsonText(manifestText)) {
    const std::wstring fromManifest = ExactMemberText(*manifest, "AppID");
    if (!fromManifest.empty()) return fromManifest;
  }
  return L"KQCorvane";
}

}  // namespace velmont::logic

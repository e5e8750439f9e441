/*
 * Checks a JSON text from the outside in and returns the code of the first condition that fails,
 * so later defects stay unreported.
 */
#include "logic/LoginHandOverRules.h"

#include "Text/JsonMembers.h"

namespace velmont::logic {
namespace {

bool NonEmptyText(const text::ojson& object, const char* name) {
  const auto it = object.find(name);
  // The order matters: get_ref throws when the value is not a string.
  return it != object.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

}  // namespace

LoginHandOverCheck CheckLoginHandOver(std::wstring_view jsonText) {
  const auto root = text::ParseJsonText(jsonText);
  if (!root || !root->is_object()) return kLoginNotJsonObject;
  if (!NonEmptyText(*root, "token")) return kLoginNoToken;
  const auto info = root->find("loginInfo");
  if (info == root->end()) return kLoginNoLoginInfo;
  // A "loginInfo" that is not an object shares the code of a missing account ID.
  if (!info->is_object() || !NonEmptyText(*info, "accountId")) return kLoginNoAccountId;
  return kLoginTextOk;
}

}  // namespace velmont::logic

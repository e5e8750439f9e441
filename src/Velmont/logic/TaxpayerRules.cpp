/*
 * Walks down a JSON text and answers false at the first step that fails.
 */
#include "logic/TaxpayerRules.h"

#include "Text/JsonMembers.h"
#include "Text/ValueText.h"

namespace velmont::logic {

bool TaxpayerFileNamesATaxpayer(std::wstring_view jsonText) {
  if (jsonText.empty()) return false;
  const auto root = text::ParseJsonText(jsonText);
  if (!root || !root->is_object()) return false;
  const auto list = root->find("taxpayers");
  // The empty test must precede front(), which is undefined on an empty array.
  if (list == root->end() || !list->is_array() || list->empty()) return false;
  // Only the first element decides; an ID in a later one does not count.
  const text::ojson& first = list->front();
  if (!first.is_object()) return false;
  const auto id = first.find("nsrsbh");
  return id != first.end() && !text::TrimControl(text::JsonText(*id)).empty();
}

}  // namespace velmont::logic

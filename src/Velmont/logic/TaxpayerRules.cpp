#include "logic/TaxpayerRules.h"

#include "logic/TextRules.h"
#include "rules/JsonText.h"

namespace velmont::logic {

bool TaxpayerFileNamesATaxpayer(std::wstring_view jsonText) {
  if (jsonText.empty()) return false;
  const auto root = ParseJsonText(jsonText);
  if (!root || !root->is_object()) return false;
  const auto list = root->find("taxpayers");
  if (list == root->end() || !list->is_array() || list->empty()) return false;
  const ojson& first = list->front();
  if (!first.is_object()) return false;
  const auto id = first.find("nsrsbh");
  return id != first.end() && !Trim(JsonText(*id)).empty();
}

}  // namespace velmont::logic

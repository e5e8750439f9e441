/*
 * Updates the product array in place. The product's object is looked up by ID or appended, its ID,
 * program and time are overwritten, the current month gets at most one "statInfos" entry, and the
 * option's members are merged last. The early return comes before the first change, so a result of
 * false means the array is untouched.
 */
#include "KeeperRules.h"

#include <cwchar>

namespace nimbrel::bridges {
namespace {

// The month format uses only the first two numbers; swprintf ignores surplus arguments. The
// longest text used, such as "2024-03-05 07:08:09", takes 19 characters and fits the 32.
std::wstring Format(const wchar_t* format, const LocalTime& t) {
  wchar_t text[32] = {};
  std::swprintf(text, 32, format, t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

// The first match wins. Elements that are no objects or have no "productID" are passed over, and
// null means the product is not recorded yet.
json::IJsonObjectPtr FindProduct(const json::IJsonArrayPtr& products, const std::wstring& pid) {
  for (int i = 0; i < products->Count(); ++i) {
    json::IJsonValuePtr item = products->Items(i);
    if (item->Kind() != json::jvObject) continue;
    json::IJsonValuePtr id = item->AsObject()->Values(L"productID");
    if (id && id->AsString() == pid) return item->AsObject();
  }
  return nullptr;
}

bool CountsMonth(const json::IJsonArrayPtr& stats, const std::wstring& month) {
  for (int i = 0; i < stats->Count(); ++i) {
    json::IJsonValuePtr item = stats->Items(i);
    if (item->Kind() != json::jvObject) continue;
    json::IJsonValuePtr date = item->AsObject()->Values(L"date");
    if (date && date->AsString() == month) return true;
  }
  return false;
}

}  // namespace

bool RecordProductUse(const json::IJsonArrayPtr& products, const std::wstring& pid,
                      const std::wstring& appPath, const std::wstring& option,
                      const LocalTime& now) {
  const std::wstring month = Format(L"%04d%02d", now);
  json::IJsonObjectPtr product = FindProduct(products, pid);
  if (product) {
    json::IJsonValuePtr exe = product->Values(L"exe");
    json::IJsonValuePtr stats = product->Values(L"statInfos");
    // Only a use that adds nothing is left unwritten: a new month is always counted.
    if (exe && exe->AsString() == appPath && option == L"{}" && stats &&
        stats->Kind() == json::jvArray && CountsMonth(stats->AsArray(), month)) {
      return false;
    }
  } else {
    products->AddObject(json::NewJsonObject());
    // Fetched back from the array, so that the members set below land in the element just added.
    product = products->Last()->AsObject();
  }
  product->SetString(L"productID", pid);
  product->SetString(L"exe", appPath);
  product->SetString(L"lastUpdateTime", Format(L"%04d-%02d-%02d %02d:%02d:%02d", now));
  json::IJsonValuePtr stats = product->Values(L"statInfos");
  // A "statInfos" of another kind is replaced by an empty array. It is read again so that the
  // month goes into the stored array.
  if (!stats || stats->Kind() != json::jvArray) {
    product->SetArray(L"statInfos", json::NewJsonArray());
    stats = product->Values(L"statInfos");
  }
  // A changed program or option in a month already counted gets this far but adds no second entry.
  if (!CountsMonth(stats->AsArray(), month)) {
    json::IJsonObjectPtr entry = json::NewJsonObject();
    entry->AddString(L"date", month);
    entry->AddInteger(L"times", 1);
    stats->AsArray()->AddObject(entry);
  }
  try {
    json::IJsonValuePtr merged = json::JsonValueFromText(option);
    if (merged->Kind() == json::jvObject) product->Merge(merged->AsObject());
  } catch (const std::exception&) {
    // Not JSON: nothing to merge.
  }
  return true;
}

}  // namespace nimbrel::bridges

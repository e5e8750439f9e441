// The usage keeper's record as other programs may have left it, with whatever option text a page
// sends. Input: the product id, a line break, the option text, a line break, the file's bytes.
// Reading and recording end in a record or a JSON error (the page's error answer), never a
// crash. When the option names none of the members the keeper sets, the product's record then
// holds its program, the time and the month, also when read back from its text, and the same
// use again needs no writing.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Json/JsonIntf.h"
#include "Json/JsonStreams.h"
#include "Text/Utf.h"
#include "bridges/KeeperRules.h"
#include "jsonwalk/JsonWalk.h"

using namespace nimbrel::bridges;

namespace {

constexpr LocalTime kNow{2026, 2, 1, 8, 30, 0};
constexpr wchar_t kMonth[] = L"202602";
const wchar_t* const kKeeperMembers[] = {L"productID", L"exe", L"lastUpdateTime", L"statInfos"};

bool OptionNamesKeeperMembers(const std::wstring& option) {
  try {
    const json::IJsonValuePtr v = json::JsonValueFromText(option);
    if (v->Kind() != json::jvObject) return false;
    for (const wchar_t* key : kKeeperMembers)
      if (v->AsObject()->IndexOf(key) >= 0) return true;
  } catch (const std::exception&) {
  }
  return false;
}

std::wstring Line(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return text::Utf8ToWide(line);
}

// The product's record: the first object whose "productID" is this id.
json::IJsonObjectPtr FindProduct(const json::IJsonArrayPtr& products, const std::wstring& pid) {
  for (int i = 0; i < products->Count(); ++i) {
    const json::IJsonValuePtr item = products->Items(i);
    if (item->Kind() != json::jvObject) continue;
    const json::IJsonValuePtr id = item->AsObject()->Values(L"productID");
    if (id && id->AsString() == pid) return item->AsObject();
  }
  return nullptr;
}

// `written`: the use was recorded now (a use that added nothing leaves the time as it was).
void CheckRecord(const json::IJsonArrayPtr& products, const std::wstring& pid,
                 const std::wstring& exe, bool written) {
  const json::IJsonObjectPtr product = FindProduct(products, pid);
  if (!product || product->GetString(L"exe") != exe ||
      (written && product->GetString(L"lastUpdateTime") != L"2026-02-01 08:30:00"))
    __builtin_trap();
  const json::IJsonValuePtr stats = product->Values(L"statInfos");
  if (!stats || stats->Kind() != json::jvArray) __builtin_trap();
  bool month = false;
  for (int i = 0; i < stats->AsArray()->Count() && !month; ++i) {
    const json::IJsonValuePtr entry = stats->AsArray()->Items(i);
    month = entry->Kind() == json::jvObject && entry->AsObject()->GetString(L"date") == kMonth;
  }
  if (!month) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::wstring pid = Line(rest);
  std::wstring option = Line(rest);
  // Pages send the text JSON.stringify makes. An option that reads whole is passed as the text
  // the writer makes of it; any other is recorded too, but what it leaves is not checked (an
  // untouched member's text is written back as it came, readable or not).
  bool cleanOption = false;
  jsonwalk::ReadsWithoutJsonError([&] {
    const json::IJsonValuePtr v = json::JsonValueFromText(option);
    if (!jsonwalk::WalkWhole(v)) return;
    option = v->ToString();
    cleanOption = true;
  });
  const std::wstring exe = L"C:\\P\\" + pid + L".exe";
  json::IJsonArrayPtr products;
  bool written = false;
  bool whole = false;
  const bool recorded = jsonwalk::ReadsWithoutJsonError([&] {
    const json::IJsonValuePtr file = json::JsonValueFromText(L"{}");
    json::JsonMemoryStream stream{std::string(rest)};
    file->LoadFromStream(stream, false);
    // Read whole first: a member the keeper never touches is written back as the raw text it
    // was read from, and text the lenient reader took is not always text it reads back.
    whole = jsonwalk::WalkWhole(file);
    if (!whole) return;
    products = file->AsArray();
    written = RecordProductUse(products, pid, exe, option, kNow);
  });
  if (!recorded || !whole) return 0;
  if (!cleanOption || OptionNamesKeeperMembers(option)) return 0;
  CheckRecord(products, pid, exe, written);
  // The record as the next call reads it back (the file's encodings have a target of their
  // own): the same use again needs no writing.
  const json::IJsonArrayPtr again = json::JsonArrayFromText(products->ToString());
  CheckRecord(again, pid, exe, written);
  if (RecordProductUse(again, pid, exe, L"{}", kNow)) __builtin_trap();
  return 0;
}

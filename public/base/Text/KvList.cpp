/*
 * Reads and writes lists of the form "name=value;name=value", in which "=" and ";" inside a value
 * are replaced by markers. The narrow functions cut the list into views, split them at the first
 * "=" and compare names with the function the caller passes. Setting builds a new list and leaves
 * the given one alone. The wide reader does not split at all but searches a lower-case copy for
 * the name with its separators.
 */
#include "Text/KvList.h"

#include <vector>

#include "Text/Utf.h"
#include "Text/ValueText.h"

namespace text {

namespace {

constexpr std::string_view kEq = "&eq%";
constexpr std::string_view kLim = "&lim%";

// `from` must not be empty, as the scan moves on by its length. Inserted text is not searched
// again.
template <typename Str, typename View>
Str ReplaceAll(View text, View from, View to) {
  Str out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(from, pos);
    if (hit == View::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

// Replaces `from` (ASCII) without regard to case.
std::wstring ReplaceAllNoCase(std::wstring_view text, std::wstring_view from,
                              std::wstring_view to) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    bool hit = i + from.size() <= text.size();
    for (size_t k = 0; hit && k < from.size(); ++k) {
      hit = AsciiLower(text[i + k]) == AsciiLower(from[k]);
    }
    if (hit) {
      out.append(to);
      i += from.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

struct Item {
  std::string_view name;
  std::string_view value;
  bool hasEq;
};

Item SplitItem(std::string_view item) {
  // Only the first "=" splits: "a=b=c" gives the name "a" and the value "b=c".
  const size_t eq = item.find('=');
  if (eq == std::string_view::npos) return {std::string_view(), std::string_view(), false};
  return {item.substr(0, eq), item.substr(eq + 1), true};
}

// Calls f(item) for every item between ";" (empty items included).
template <typename F>
void ForEachItem(std::string_view list, F&& f) {
  // f answers false to stop early. An empty list still gives one empty item, and "a;" gives "a"
  // and an empty one.
  size_t start = 0;
  for (;;) {
    const size_t semi = list.find(';', start);
    const std::string_view item =
        list.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    if (!f(item)) return;
    if (semi == std::string_view::npos) return;
    start = semi + 1;
  }
}

}  // namespace

bool Cp936NameEqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  bool trail = false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char ca = static_cast<unsigned char>(a[i]);
    const unsigned char cb = static_cast<unsigned char>(b[i]);
    // A trail byte can have the value of an ASCII letter, so it is compared exactly: B0 41 and B0
    // 61 are different characters, not two cases of one.
    if (trail) {
      if (ca != cb) return false;
      trail = false;
      continue;
    }
    if (ca >= 0x81 && ca <= 0xFE) {
      if (ca != cb) return false;
      trail = true;
      continue;
    }
    if (AsciiLower(char(ca)) != AsciiLower(char(cb))) return false;
  }
  return true;
}

std::string EncodeKvValue(std::string_view value) {
  const std::string eq = ReplaceAll<std::string>(value, std::string_view("="), kEq);
  return ReplaceAll<std::string>(std::string_view(eq), std::string_view(";"), kLim);
}

std::string DecodeKvValue(std::string_view value) {
  const std::string eq = ReplaceAll<std::string>(value, kEq, std::string_view("="));
  return ReplaceAll<std::string>(std::string_view(eq), kLim, std::string_view(";"));
}

std::string GetKvValue(std::string_view list, std::string_view name, KvNameEquals equals) {
  std::string_view found;
  ForEachItem(list, [&](std::string_view raw) {
    const Item item = SplitItem(raw);
    // An item with an empty value is passed over: for "a=;a=1" the name "a" gives "1".
    if (item.hasEq && !item.value.empty() && equals(item.name, name)) {
      found = item.value;
      return false;
    }
    return true;
  });
  return found.empty() ? std::string() : DecodeKvValue(found);
}

std::string SetKvValue(std::string_view list, std::string_view name, std::string_view value,
                       KvNameEquals equals) {
  const std::string encoded = EncodeKvValue(value);
  std::string single(name);
  single += '=';
  single += encoded;
  if (list.empty()) return single;

  std::vector<std::string_view> items;
  ForEachItem(list, [&](std::string_view raw) {
    // Empty items are dropped, which shows only when the name is found: setting "a" to 5 in
    // "a=1;;b=2" gives "a=5;b=2;".
    if (!raw.empty()) items.push_back(raw);
    return true;
  });
  size_t hit = items.size();
  for (size_t i = 0; i < items.size(); ++i) {
    const Item item = SplitItem(items[i]);
    // The first match is replaced even if its value is empty; later items of the same name stay as
    // they are.
    if (item.hasEq && equals(item.name, name)) {
      hit = i;
      break;
    }
  }
  // A new name goes behind the list as it stands, without a closing ";": "a=1" becomes "a=1;b=2".
  if (hit == items.size()) {
    std::string out(list);
    if (out.back() != ';') out += ';';
    return out + single;
  }
  std::string out;
  out.reserve(list.size() + encoded.size() + 2);
  for (size_t i = 0; i < items.size(); ++i) {
    if (i == hit) {
      out.append(SplitItem(items[i]).name).append("=").append(encoded);
    } else {
      out.append(items[i]);
    }
    out += ';';
  }
  return out;
}

std::wstring EncodeKvValueW(std::wstring_view value) {
  const std::wstring eq =
      ReplaceAll<std::wstring>(value, std::wstring_view(L"="), std::wstring_view(L"&eq%"));
  return ReplaceAll<std::wstring>(std::wstring_view(eq), std::wstring_view(L";"),
                                  std::wstring_view(L"&lim%"));
}

std::wstring DecodeKvValueW(std::wstring_view value) {
  return ReplaceAllNoCase(ReplaceAllNoCase(value, L"&eq%", L"="), L"&lim%", L";");
}

std::wstring GetKvValueW(std::wstring_view list, std::wstring_view name) {
  // The added ";" lets the first item match like the others and keeps "a" from being found inside
  // "xa=1".
  std::wstring text = L";" + Trim(list);
  std::wstring needle = L";" + EncodeKvValueW(name) + L"=";

  std::wstring folded = text;
  // Folding goes character by character and keeps the length, so a position found in `folded` is
  // valid in `text`, where the value still has its own case.
  for (auto& c : folded) c = WideLower(c);
  for (auto& c : needle) c = WideLower(c);
  const size_t hit = folded.find(needle);
  if (hit == std::wstring::npos) return {};

  const size_t start = hit + needle.size();
  const size_t end = text.find(L';', start);
  const std::wstring raw = text.substr(start, end == std::wstring::npos ? end : end - start);
  return raw.empty() ? raw : DecodeKvValueW(raw);
}

}  // namespace text

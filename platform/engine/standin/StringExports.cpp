// The engine's string, string-list and multimap functions as the stand-in exports them. Text a
// copy makes is allocated here and freed through the release function stored with it, so a
// string this library made is freed by it whoever releases it.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "StandinExports.h"

namespace {

// Array new in cef_string_utf16_set must be matched by array delete, which this unique_ptr type
// applies when it goes out of scope.
void FreeText(char16* p) { std::unique_ptr<char16[]> gone(p); }

struct StringList {
  std::vector<std::wstring> items;
};
// A vector of pairs keeps append order and lets a key occur more than once; a key and its value
// share one index.
struct StringMultimap {
  std::vector<std::pair<std::wstring, std::wstring>> items;
};

// A null struct or null buffer gives an empty string. The length comes from the struct, so the
// text need not end in a zero.
std::wstring Text(const cef_string_t* s) {
  return s && s->str ? std::wstring(s->str, s->length) : std::wstring();
}

}  // namespace

extern "C" {

// Returns 0 just for a null output; an empty source counts as success and leaves the output
// cleared.
int cef_string_utf16_set(const char16* src, size_t src_len, cef_string_utf16_t* output, int copy) {
  if (!output) return 0;
  if (!src || src_len == 0) {
    cef_string_utf16_clear(output);
    return 1;
  }
  if (!copy) {
    // Without a copy the output borrows `src`: the null release function makes a later clear leave
    // the buffer alone, so the caller must keep it alive while the output is in use.
    cef_string_utf16_clear(output);
    *output = {const_cast<char16*>(src), src_len, nullptr};
    return 1;
  }
  // Copied before the old text is released: `src` may be that text.
  auto text = std::make_unique<char16[]>(src_len + 1);
  std::copy(src, src + src_len, text.get());
  // The closing zero is not counted in the length: "abc" takes four units and reports 3.
  text[src_len] = 0;
  cef_string_utf16_clear(output);
  *output = {text.release(), src_len, &FreeText};
  return 1;
}

// Owned text goes through its release function, borrowed text is merely forgotten. The reset to
// empty makes a second clear harmless.
void cef_string_utf16_clear(cef_string_utf16_t* str) {
  if (!str) return;
  if (str->str && str->dtor) str->dtor(str->str);
  *str = cef_string_utf16_t{};
}

cef_string_userfree_utf16_t cef_string_userfree_utf16_alloc() {
  return std::make_unique<cef_string_utf16_t>().release();
}

void cef_string_userfree_utf16_free(cef_string_userfree_utf16_t str) {
  // The struct is deleted on return, after the clear below has released its text.
  std::unique_ptr<cef_string_utf16_t> gone(str);
  cef_string_utf16_clear(str);
}

cef_string_list_t cef_string_list_alloc() { return std::make_unique<StringList>().release(); }

int cef_string_list_size(cef_string_list_t list) {
  return list ? int(static_cast<StringList*>(list)->items.size()) : 0;
}

int cef_string_list_value(cef_string_list_t list, int index, cef_string_t* value) {
  if (!list || index < 0) return 0;
  const auto& items = static_cast<StringList*>(list)->items;
  // Negative indexes were refused above, so the cast keeps the value. With two items, 0 and 1 pass
  // and 2 returns 0.
  if (size_t(index) >= items.size()) return 0;
  return cef_string_utf16_set(items[index].data(), items[index].size(), value, 1);
}

void cef_string_list_append(cef_string_list_t list, const cef_string_t* value) {
  if (list) static_cast<StringList*>(list)->items.push_back(Text(value));
}

void cef_string_list_free(cef_string_list_t list) {
  std::unique_ptr<StringList> gone(static_cast<StringList*>(list));
}

cef_string_multimap_t cef_string_multimap_alloc() {
  return std::make_unique<StringMultimap>().release();
}

int cef_string_multimap_size(cef_string_multimap_t map) {
  return map ? int(static_cast<StringMultimap*>(map)->items.size()) : 0;
}

int cef_string_multimap_key(cef_string_multimap_t map, int index, cef_string_t* key) {
  if (!map || index < 0) return 0;
  const auto& items = static_cast<StringMultimap*>(map)->items;
  if (size_t(index) >= items.size()) return 0;
  const std::wstring& k = items[index].first;
  return cef_string_utf16_set(k.data(), k.size(), key, 1);
}

int cef_string_multimap_value(cef_string_multimap_t map, int index, cef_string_t* value) {
  if (!map || index < 0) return 0;
  const auto& items = static_cast<StringMultimap*>(map)->items;
  if (size_t(index) >= items.size()) return 0;
  const std::wstring& v = items[index].second;
  return cef_string_utf16_set(v.data(), v.size(), value, 1);
}

int cef_string_multimap_append(cef_string_multimap_t map, const cef_string_t* key,
                               const cef_string_t* value) {
  if (!map) return 0;
  // No lookup is made, so an existing key gains a further entry; a null key or value is stored as
  // empty text.
  static_cast<StringMultimap*>(map)->items.emplace_back(Text(key), Text(value));
  return 1;
}

void cef_string_multimap_free(cef_string_multimap_t map) {
  std::unique_ptr<StringMultimap> gone(static_cast<StringMultimap*>(map));
}

}  // extern "C"

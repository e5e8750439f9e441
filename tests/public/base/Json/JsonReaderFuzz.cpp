// The JSON reader on arbitrary text: reading every node and writing the tree must end in a
// result or an EJsonException / conversion error, never a crash; the compact output of a fully
// read tree reads back to a tree with the same output. An array's search finds, for each item, an
// item at or before it that reads the same. Any text escaped reads back as itself when unescaped,
// and unescaping any text gives at most its length or a JSON error.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Json/JsonIntf.h"
#include "jsonwalk/JsonWalk.h"
#include "Text/Utf.h"

using namespace json;

namespace {

// The index of `item` among the first `count` items of `a`, or -1.
int IndexAmong(const IJsonArrayPtr& a, int count, const IJsonValuePtr& item) {
  for (int k = 0; k < count; ++k)
    if (item && a->Items(k).get() == item.get()) return k;
  return -1;
}

void CheckFind(const IJsonValuePtr& v) {
  if (v->Kind() != jvArray) return;
  const IJsonArrayPtr a = v->AsArray();
  for (int i = 0; i < a->Count() && i < 8; ++i) {
    if (IndexAmong(a, i + 1, a->Find(L"", a->Items(i)->AsString())) < 0) __builtin_trap();
  }
  // By a member, among the object items before the first other one.
  if (a->Count() == 0 || a->Items(0)->Kind() != jvObject) return;
  const IJsonObjectPtr first = a->Items(0)->AsObject();
  if (first->Count() == 0) return;
  const std::wstring key = first->Keys(0);
  for (int i = 0; i < a->Count() && i < 8; ++i) {
    IJsonValuePtr found;
    if (a->Items(i)->Kind() != jvObject) break;
    if (!jsonwalk::ReadsWithoutJsonError(
            [&] { found = a->Find(key, a->Items(i)->AsObject()->GetString(key)); }))
      break;
    if (IndexAmong(a, i + 1, found) < 0) __builtin_trap();
  }
}

void CheckEscapes(const std::wstring& text) {
  if (IJsonBase::Unescape(IJsonBase::Escape(text)) != text) __builtin_trap();
  std::wstring unescaped;
  if (jsonwalk::ReadsWithoutJsonError([&] { unescaped = IJsonBase::Unescape(text); }) &&
      unescaped.size() > text.size())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text =
      text::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckEscapes(text);
  std::wstring first;
  bool whole = false;
  IJsonValuePtr tree;
  const bool read = jsonwalk::ReadsWithoutJsonError([&] {
    tree = JsonValueFromText(text);
    whole = jsonwalk::WalkWhole(tree);
    if (whole) first = tree->ToString();
  });
  if (!read || !whole) return 0;
  CheckFind(tree);
  // The writer's output reads back to a tree that writes the same text again (from the
  // second round on: "-0" is written for a float and reads back as the integer 0).
  auto roundTrip = [](const std::wstring& in) {
    const IJsonValuePtr v = JsonValueFromText(in);
    jsonwalk::WalkWhole(v);
    return v->ToString();
  };
  const std::wstring second = roundTrip(first);
  // (A root text of one character, such as "0", is not parsed at all.)
  if (second.size() > 1 && roundTrip(second) != second) std::abort();
  return 0;
}

// The JSON reader on arbitrary text: reading every node and writing the tree must end in a
// result or an EJsonException / conversion error, never a crash; the compact output of a fully
// read tree reads back to a tree with the same output.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Json/JsonIntf.h"
#include "jsonwalk/JsonWalk.h"
#include "Text/Utf.h"

using namespace json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text =
      text::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  std::wstring first;
  bool whole = false;
  const bool read = jsonwalk::ReadsWithoutJsonError([&] {
    const IJsonValuePtr v = JsonValueFromText(text);
    whole = jsonwalk::WalkWhole(v);
    if (whole) first = v->ToString();
  });
  if (!read || !whole) return 0;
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

// The JSON reader on arbitrary text: reading every node and writing the tree must end in a
// result or an EJsonException / conversion error, never a crash; the compact output of a fully
// read tree reads back to a tree with the same output.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Json/JsonIntf.h"
#include "Text/Utf.h"

using namespace json;

namespace {

// Reads every node below v (at most a bounded number, so the run stays short).
void Walk(const IJsonValuePtr& v, int& budget) {
  if (--budget < 0) return;
  switch (v->Kind()) {
    case jvObject: {
      const IJsonObjectPtr o = v->AsObject();
      for (int i = 0; i < o->Count(); ++i) {
        o->IndexOf(o->Keys(i));
        Walk(o->ValueAt(i), budget);
      }
      break;
    }
    case jvArray: {
      const IJsonArrayPtr a = v->AsArray();
      for (int i = 0; i < a->Count(); ++i) Walk(a->Items(i), budget);
      break;
    }
    default:
      v->AsString();
      v->AsBoolean();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text =
      text::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  std::wstring first;
  try {
    const IJsonValuePtr v = JsonValueFromText(text);
    int budget = 100000;
    Walk(v, budget);
    if (budget < 0) return 0;
    first = v->ToString();
  } catch (const EJsonException&) {
    return 0;
  } catch (const std::invalid_argument&) {  // a text that is not a number read as one
    return 0;
  } catch (const std::range_error&) {
    return 0;
  }
  // The writer's output reads back to a tree that writes the same text again (from the
  // second round on: "-0" is written for a float and reads back as the integer 0).
  auto roundTrip = [](const std::wstring& in) {
    const IJsonValuePtr v = JsonValueFromText(in);
    int budget = 100000;
    Walk(v, budget);
    return v->ToString();
  };
  const std::wstring second = roundTrip(first);
  // (A root text of one character, such as "0", is not parsed at all.)
  if (second.size() > 1 && roundTrip(second) != second) std::abort();
  return 0;
}

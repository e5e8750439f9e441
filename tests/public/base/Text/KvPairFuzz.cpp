// Properties of the name-value texts on arbitrary input:
//  - a pair made from a name (without "=" or ";") and a value without escape sequences reads
//    back under that name, whatever items follow it;
//  - a look-up never reports a name that does not stand as a whole item name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Text/KvPair.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Input: name NUL value NUL following text.
  const size_t a = input.find('\0');
  const size_t b = a == std::string::npos ? std::string::npos : input.find('\0', a + 1);
  const std::string name = input.substr(0, a);
  const std::string value = a == std::string::npos ? "v" : input.substr(a + 1, b - a - 1);
  const std::string rest = b == std::string::npos ? "" : input.substr(b + 1);

  const bool plainName = name.find_first_of("=;") == std::string::npos;
  const bool plainValue =
      value.find("&eq%") == std::string::npos && value.find("&lim%") == std::string::npos;
  if (plainName && plainValue &&
      text::GetKvPairValue(text::MakeKvPair(name, value) + rest, name, "") != value) {
    std::abort();
  }
  // A hit means the text holds the name as an item name.
  const std::string sentinel = "\x01no\x02";
  if (plainName && text::GetKvPairValue(rest, name, sentinel) != sentinel) {
    const std::string item = name + "=";
    if (rest.compare(0, item.size(), item) != 0 && rest.find(";" + item) == std::string::npos) {
      std::abort();
    }
  }
  return 0;
}

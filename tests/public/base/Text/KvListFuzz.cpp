// Properties of the KvList codec on arbitrary input:
//  - decoding an encoded value gives the value back, unless the value itself contains an
//    escape sequence (which, by design, reads back as the escaped character);
//  - a value set under a name is read back under that name (any case), whatever the list held.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Text/KvList.h"

namespace {
bool HasEscape(const std::string& s) {
  return s.find("&eq%") != std::string::npos || s.find("&lim%") != std::string::npos;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Split the input into list, name and value at the first two NUL bytes.
  const size_t a = input.find('\0');
  const size_t b = a == std::string::npos ? std::string::npos : input.find('\0', a + 1);
  const std::string list = input.substr(0, a);
  const std::string name = a == std::string::npos ? "k" : input.substr(a + 1, b - a - 1);
  const std::string value = b == std::string::npos ? "v" : input.substr(b + 1);

  if (!HasEscape(value) && text::DecodeKvValue(text::EncodeKvValue(value)) != value) std::abort();
  const std::wstring wide(value.begin(), value.end());
  if (!HasEscape(value) && text::DecodeKvValueW(text::EncodeKvValueW(wide)) != wide) {
    // Wide decoding ignores case: a value such as "&EQ%" is an escape there too.
    bool upperEscape = false;
    std::string lower = value;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    upperEscape = HasEscape(lower);
    if (!upperEscape) std::abort();
  }

  const bool usableName = !name.empty() && name.find_first_of("=;") == std::string::npos;
  if (usableName && !value.empty() && !HasEscape(value)) {
    const std::string updated = text::SetKvValue(list, name, value);
    if (text::GetKvValue(updated, name) != value) std::abort();
    std::string upper = name;
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    // Folding may differ inside double-byte characters; only check pure-ASCII names.
    bool ascii = true;
    for (unsigned char c : name) ascii = ascii && c < 0x80;
    if (ascii && text::GetKvValue(updated, upper) != value) std::abort();
  }
  return 0;
}

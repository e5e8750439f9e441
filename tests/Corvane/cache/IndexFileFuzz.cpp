// Fuzz target of the index reader: any bytes, never a read outside them; every entry read names
// its stored file by a braced GUID (the rule that keeps stored files inside their folder, checked
// here on its own); and what was read writes back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cache/IndexFile.h"

namespace {

// "{" 8-4-4-4-12 hexadecimal digits "}".
bool IsBracedGuid(const std::string& s) {
  if (s.size() != 38 || s.front() != '{' || s.back() != '}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const char c = s[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (i == 9 || i == 14 || i == 19 || i == 24 ? c != '-' : !hex) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto read = cache::DecodeIndex(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& e : read.entries)
    if (!IsBracedGuid(e.sStoreFileName)) std::abort();
  std::vector<std::pair<const cache::IndexEntry*, std::int64_t>> sized;
  for (const auto& e : read.entries) sized.emplace_back(&e, e.iTotal);
  const auto again = cache::DecodeIndex(cache::EncodeIndex(sized));
  if (again.error != cache::IndexError::None || again.entries != read.entries) std::abort();
  return 0;
}

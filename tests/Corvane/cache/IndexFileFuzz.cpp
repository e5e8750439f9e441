// Fuzz target of the index reader: any bytes, never a read outside them, and what was read
// writes back to bytes that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cache/IndexFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto read = cache::DecodeIndex(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<std::pair<const cache::IndexEntry*, std::int64_t>> sized;
  for (const auto& e : read.entries) sized.emplace_back(&e, e.iTotal);
  const auto again = cache::DecodeIndex(cache::EncodeIndex(sized));
  if (again.error != cache::IndexError::None || again.entries != read.entries) std::abort();
  return 0;
}

#pragma once
// The names of the libraries a Windows program or library imports, read from the bytes of its
// file (32- and 64-bit images). The start-up benchmark compares its floor program's imports
// with the client's. Pure code: no windows.h.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace bench {

namespace pe_detail {

template <class T>
std::optional<T> Read(std::string_view bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < sizeof(T)) return std::nullopt;
  T v;
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

// Offset in the file of a relative virtual address, through the section table.
inline std::optional<std::size_t> FileOffset(std::string_view bytes, std::size_t sections,
                                             unsigned count, std::uint32_t rva) {
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t s = sections + i * 40;  // one section header
    auto virtualSize = Read<std::uint32_t>(bytes, s + 8),
         virtualAddress = Read<std::uint32_t>(bytes, s + 12),
         rawSize = Read<std::uint32_t>(bytes, s + 16), rawAt = Read<std::uint32_t>(bytes, s + 20);
    if (!virtualSize || !virtualAddress || !rawSize || !rawAt) return std::nullopt;
    const std::uint32_t size = std::max(*virtualSize, *rawSize);
    if (rva >= *virtualAddress && rva - *virtualAddress < size)
      return *rawAt + (rva - *virtualAddress);
  }
  return std::nullopt;
}

}  // namespace pe_detail

// Lower-case names of the imported libraries; nullopt when the bytes are no readable image.
inline std::optional<std::set<std::string>> PeImports(std::string_view bytes) {
  using pe_detail::Read;
  auto peAt = Read<std::uint32_t>(bytes, 0x3C);
  if (bytes.substr(0, 2) != "MZ" || !peAt ||
      bytes.substr(*peAt, 4) != std::string_view("PE\0\0", 4))
    return std::nullopt;
  const std::size_t file = *peAt + 4, optional = file + 20;
  auto sectionCount = Read<std::uint16_t>(bytes, file + 2);
  auto optionalSize = Read<std::uint16_t>(bytes, file + 16);
  auto magic = Read<std::uint16_t>(bytes, optional);
  if (!sectionCount || !optionalSize || !magic) return std::nullopt;
  // The data directories start after the fixed part, which is longer in 64-bit images.
  const std::size_t directories = optional + (*magic == 0x20B ? 112 : 96);
  auto importRva = Read<std::uint32_t>(bytes, directories + 8);  // entry 1: imports
  if (!importRva) return std::nullopt;
  const std::size_t sections = optional + *optionalSize;
  std::set<std::string> names;
  if (*importRva == 0) return names;
  auto at = pe_detail::FileOffset(bytes, sections, *sectionCount, *importRva);
  for (; at; *at += 20) {  // one import descriptor; the last is all zero
    auto nameRva = Read<std::uint32_t>(bytes, *at + 12);
    if (!nameRva) return std::nullopt;
    if (*nameRva == 0) return names;
    auto nameAt = pe_detail::FileOffset(bytes, sections, *sectionCount, *nameRva);
    if (!nameAt || *nameAt >= bytes.size()) return std::nullopt;
    std::string name(bytes.data() + *nameAt,
                     ::strnlen(bytes.data() + *nameAt, bytes.size() - *nameAt));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    names.insert(name);
  }
  return std::nullopt;
}

}  // namespace bench

/*
 * Builds zip archives in memory, and repeatable file contents to fill them. ZipWriter collects
 * entries in the order added and encodes them only in Finish.
 */
#include "PackageArchive.h"

#include "Text/Utf.h"

namespace zipbuild {

void ZipWriter::Add(std::wstring_view name, std::string_view bytes, bool deflate) {
  BuildEntry entry;
  entry.name = text::WideToUtf8(name);
  // Copied, so the caller's bytes need not outlive Add.
  entry.data = std::string(bytes);
  entry.method = deflate ? 8 : 0;
  entries_.push_back(std::move(entry));
}

std::string ZipWriter::Finish() const { return zipbuild::BuildZip(entries_); }

std::string PackageFileBytes(std::uint32_t seed, std::size_t size) {
  static constexpr char kWords[] = "install service update package version manifest folder ";
  std::string out;
  out.reserve(size);
  // The + 1 keeps seed 0 from giving state 0, which the shifts below could never leave.
  std::uint32_t x = seed * 2654435761u + 1;
  while (out.size() < size) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    if (x & 1) {  // a run of words
      const std::size_t start = (x >> 8) % (sizeof kWords - 1);
      for (std::size_t i = 0; i < 24 && out.size() < size; ++i) {
        out += kWords[(start + i) % (sizeof kWords - 1)];
      }
    } else {  // noise
      for (int i = 0; i < 4 && out.size() < size; ++i) out += char((x >> (8 * i)) & 0xFF);
    }
  }
  return out;
}

}  // namespace zipbuild

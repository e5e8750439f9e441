#pragma once
// Builds zip archives byte by byte for tests and benchmarks, including the malformed and hostile
// ones a reader must refuse (pure; zlib for deflate).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zipbuild {

struct BuildEntry {
  std::string name;          // raw name bytes (UTF-8 with utf8Flag, else code page 936)
  std::string data;          // the entry's content
  std::uint16_t method = 8;  // 0 stored, 8 deflated (others are written as stored bytes)
  bool utf8Flag = true;
  bool dataDescriptor = false;       // flag bit 3: zero sizes in the local header, descriptor after
  bool zip64 = false;                // sizes and offset in the Zip64 extra field
  std::uint16_t extraFlags = 0;      // e.g. 1 = encrypted
  std::uint16_t versionMadeBy = 20;  // high byte 3 = Unix
  std::uint32_t externalAttributes = 0;  // Unix mode in the high 16 bits
  std::optional<std::uint32_t> crc;      // written instead of the true CRC-32
  std::optional<std::uint64_t> size;     // declared uncompressed size instead of the true one
  std::string packed;                    // when set: written as the compressed bytes as they are
};

struct BuildOptions {
  std::string comment;
  bool zip64End = false;  // Zip64 end record and locator (implied by any zip64 entry)
};

std::string Deflate(const std::string& data, int level = 6);
std::string Gzip(const std::string& data);
// gzip of `piece` repeated `times` times, streamed (the whole is never held): bombs.
std::string GzipRepeat(const std::string& piece, std::size_t times);
std::string BuildZip(const std::vector<BuildEntry>& entries, const BuildOptions& options = {});

}  // namespace zipbuild

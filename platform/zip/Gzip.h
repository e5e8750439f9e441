#pragma once
// gzip bodies (pure; zlib): files served with a gzip content encoding are unpacked before they
// are handed on.
#include <cstdint>
#include <string>

namespace zip {

enum class GunzipResult {
  NotGzip,   // not one valid gzip member: the bytes stay as they are
  Unpacked,  // replaced by the unpacked bytes (header, deflate data, CRC-32 and length checked)
  TooLarge,  // a gzip stream that unpacks to more than the cap: the bytes stay as they are
};

// Un-gzips `data` in place when it is one valid gzip member of at most `maxSize` unpacked bytes.
// Memory use is bounded by the cap, whatever the stream's own length field claims.
GunzipResult GunzipInPlace(std::string& data, std::uint64_t maxSize);

}  // namespace zip

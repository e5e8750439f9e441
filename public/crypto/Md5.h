#pragma once
// MD5 (RFC 1321) of byte strings, incrementally or in one call, and its lower-case text form.
#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/BlockDigest.h"

namespace crypto {

struct Md5Algo {
  static constexpr std::uint32_t kInit[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
  static constexpr std::size_t kDigestSize = 16;
  static constexpr ByteOrder kOrder = ByteOrder::kLittleEndian;
  static CompressBlocks Compress();
};

using Md5Context = BlockDigest<Md5Algo>;
using Md5Digest = Md5Context::Digest;

inline Md5Digest MD5String(std::string_view bytes) { return Md5Context::Of(bytes); }
// 32 lower-case hexadecimal characters.
std::string MD5DigestToHex(const Md5Digest& digest);

}  // namespace crypto

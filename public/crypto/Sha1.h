#pragma once
// SHA-1 (FIPS 180-1) of byte strings, incrementally or in one call, and its upper-case text form.
#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/BlockDigest.h"

namespace crypto {

struct Sha1Algo {
  static constexpr std::uint32_t kInit[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u,
                                             0xc3d2e1f0u};
  static constexpr std::size_t kDigestSize = 20;
  static constexpr ByteOrder kOrder = ByteOrder::kBigEndian;
  // The processor's SHA instructions where it has them, else portable code.
  static CompressBlocks Compress();
};

using Sha1Context = BlockDigest<Sha1Algo>;
using Sha1Digest = Sha1Context::Digest;

inline Sha1Digest SHA1String(std::string_view bytes) { return Sha1Context::Of(bytes); }
// 40 upper-case hexadecimal characters.
std::string SHA1DigestToHex(const Sha1Digest& digest);

}  // namespace crypto

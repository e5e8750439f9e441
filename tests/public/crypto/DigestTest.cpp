/*
 * Checks MD5 and SHA-1 in three ways: against published digests, by feeding the same input in
 * pieces, and by running the two SHA-1 compression routines side by side. The test with pieces
 * takes the one-call digest as its reference, so it shows agreement, while correctness rests on
 * the published values. The compression test works below the contexts, on raw five-word states and
 * whole 64-byte blocks without padding.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestBytes.h"
#include "crypto/Md5.h"
#include "crypto/Sha1.h"
#include "crypto/Sha1Compress.h"

namespace {

using namespace crypto;
using crypto_test::Pattern;

struct Vector {
  std::string input;
  const char* digest;
};

TEST(Md5, MatchesTheRfc1321Suite) {
  const Vector vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The MD5 text is expected in lower case, while the SHA-1 text below is in upper case.
  for (const auto& v : vectors) EXPECT_EQ(MD5DigestToHex(MD5String(v.input)), v.digest) << v.input;
}

TEST(Sha1, MatchesTheFips180Examples) {
  const Vector vectors[] = {
      {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
  };
  for (const auto& v : vectors) {
    // One input is a million characters long, so the failure message shows just the first 20.
    EXPECT_EQ(SHA1DigestToHex(SHA1String(v.input)), v.digest) << v.input.substr(0, 20);
  }
}

// Splitting the input anywhere, around the padding boundaries (55/56/64 bytes) included, gives
// the same digest as one call; a context that finished starts afresh.
TEST(Digests, IncrementalInputMatchesOneCall) {
  // Padding needs at least 9 bytes, a marker and an 8-byte length: 55 + 9 fills one 64-byte block
  // exactly, 56 spills into a second, and 119 and 120 do the same one block later.
  for (std::size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
    const std::string data = Pattern(size, static_cast<unsigned>(size));
    const Md5Digest md5 = MD5String(data);
    const Sha1Digest sha1 = SHA1String(data);
    // Splits at 0 and at the full size make one of the two pieces empty, which must not change the
    // digest.
    for (std::size_t split : {std::size_t{0}, size / 3, size / 2, size}) {
      Md5Context m;
      Sha1Context s;
      for (int round = 0; round < 2; ++round) {
        m.Update(data.substr(0, split));
        m.Update(data.substr(split));
        s.Update(data.data(), split);
        s.Update(data.data() + split, size - split);
        EXPECT_EQ(m.Final(), md5) << size << "/" << split << " round " << round;
        EXPECT_EQ(s.Final(), sha1) << size << "/" << split << " round " << round;
      }
    }
  }
}

// The processor-specific SHA-1 path and the portable one agree; whichever one this machine uses
// is covered by the vectors above, this keeps the other honest.
TEST(Sha1, PortableAndAcceleratedCompressionAgree) {
  if (!Sha1AccelAvailable()) GTEST_SKIP() << "no SHA instructions on this processor";
  const std::string data = Pattern(64 * 37, 7);
  // These are the standard SHA-1 starting values. Each routine updates its state in place, hence
  // the second copy.
  std::uint32_t a[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u, 0xc3d2e1f0u};
  std::uint32_t b[5];
  std::memcpy(b, a, sizeof(a));
  // Both passes read from the start of `data`, and the states carry over, so the second pass
  // starts from the result of the first.
  for (std::size_t blocks : {1u, 36u}) {
    CompressSha1Portable(a, crypto_test::U8(data), blocks);
    CompressSha1Accel(b, crypto_test::U8(data), blocks);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof(a))) << blocks;
  }
}

}  // namespace

/*
 * Runs the AES and DES block ciphers against published pairs of plain and enciphered text, then
 * checks the multi-block ECB calls against the single-block ones. Keys and texts are kept as
 * upper-case hex, turned into raw bytes for the cipher and back into hex for comparing, so a
 * failed check prints readable values. The ECB test takes EncryptBlock as its reference, so its
 * result counts only while the known answers hold.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestBytes.h"
#include "crypto/Aes.h"
#include "crypto/CryptoError.h"
#include "crypto/Des.h"

namespace {

using crypto_test::Bytes;
using crypto_test::Hex;
using crypto_test::U8;

struct CipherVector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// Deciphers the text just produced, not the one in the vector, so the second check shows that the
// two directions undo each other even if the first has failed. The buffers take their size from
// the plain text, which has to be exactly one block: 16 bytes for AES, 8 for DES.
template <typename Cipher>
void CheckBothWays(const Cipher& cipher, const CipherVector& v) {
  const std::string plain = Bytes(v.plain);
  std::string out(plain.size(), '\0');
  cipher.EncryptBlock(U8(plain), reinterpret_cast<std::uint8_t*>(out.data()));
  EXPECT_EQ(Hex(out), v.cipher) << v.key;
  std::string back(plain.size(), '\0');
  cipher.DecryptBlock(U8(out), reinterpret_cast<std::uint8_t*>(back.data()));
  EXPECT_EQ(Hex(back), v.plain) << v.key;
}

// FIPS 197, appendix C: one example per key size.
TEST(Aes, MatchesTheFips197Examples) {
  const CipherVector vectors[] = {
      {"000102030405060708090A0B0C0D0E0F", "00112233445566778899AABBCCDDEEFF",
       "69C4E0D86A7B0430D8CDB78070B4C55A"},
      {"000102030405060708090A0B0C0D0E0F1011121314151617", "00112233445566778899AABBCCDDEEFF",
       "DDA97CA4864CDFE06EAF70A0EC0D7191"},
      {"000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
       "00112233445566778899AABBCCDDEEFF", "8EA2B7CA516745BFEAFC49904B496089"},
      {"2B7E151628AED2A6ABF7158809CF4F3C", "3243F6A8885A308D313198A2E0370734",
       "3925841D02DC09FBDC118597196A0B32"},
  };
  for (const auto& v : vectors) {
    const std::string key = Bytes(v.key);
    CheckBothWays(crypto::Aes(U8(key), key.size()), v);
  }
}

// A length of 20 lies between the valid 16 and 24, so a mere range test from 16 to 32 would let it
// through.
TEST(Aes, RejectsKeySizesOtherThan128192Or256Bits) {
  const std::string key(20, 'k');
  EXPECT_THROW(crypto::Aes(U8(key), key.size()), crypto::CryptoError);
}

// FIPS 46-3 worked example, the classic "Now is t" example and NIST SP 800-17 known answers.
TEST(Des, MatchesPublishedKnownAnswers) {
  const CipherVector vectors[] = {
      {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
      {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
      {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
      {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
      {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
  };
  for (const auto& v : vectors) {
    const std::string key = Bytes(v.key);
    CheckBothWays(crypto::Des(U8(key)), v);
  }
}

// The ECB loops process blocks independently, in place.
TEST(BlockCiphers, EcbInPlaceMatchesBlockByBlock) {
  const std::string key = crypto_test::Pattern(16, 3);
  const std::string data = crypto_test::Pattern(64, 4);
  const crypto::Aes aes(U8(key), 16);
  // DES gets no length and reads 8 key bytes, here the first half of the 16.
  const crypto::Des des(U8(key));
  std::string aesBuf = data, desBuf = data;
  auto* a = reinterpret_cast<std::uint8_t*>(aesBuf.data());
  auto* d = reinterpret_cast<std::uint8_t*>(desBuf.data());
  // The last argument counts blocks, not bytes: 4 of 16 and 8 of 8 both cover the 64 bytes. `data`
  // stays untouched as the input for the block-by-block reference.
  aes.EncryptEcb(a, a, 4);
  des.EncryptEcb(d, d, 8);
  for (int i = 0; i < 4; ++i) {
    std::uint8_t block[16];
    aes.EncryptBlock(U8(data) + 16 * i, block);
    EXPECT_EQ(0, std::memcmp(block, a + 16 * i, 16)) << i;
  }
  for (int i = 0; i < 8; ++i) {
    std::uint8_t block[8];
    des.EncryptBlock(U8(data) + 8 * i, block);
    EXPECT_EQ(0, std::memcmp(block, d + 8 * i, 8)) << i;
  }
  aes.DecryptEcb(a, a, 4);
  des.DecryptEcb(d, d, 8);
  EXPECT_EQ(aesBuf, data);
  EXPECT_EQ(desBuf, data);
}

}  // namespace

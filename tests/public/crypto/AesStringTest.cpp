#include <gtest/gtest.h>

#include <string>

#include "TestBytes.h"
#include "crypto/AesString.h"

namespace {

using namespace crypto;
using crypto_test::Bytes;

const std::string kFipsKey = Bytes("000102030405060708090A0B0C0D0E0F");
const std::string kFipsPlain = Bytes("00112233445566778899AABBCCDDEEFF");
const char kFipsCipher[] = "69C4E0D86A7B0430D8CDB78070B4C55A";

// The framing around the FIPS 197 block: the mode-0 length prefix, zero fill, PKCS#7 blocks.
TEST(AesString, FramesTheCipherTextByPadMode) {
  // Mode 0: 16 bytes -> little-endian length 16, one block, no extra block.
  EXPECT_EQ(AesEncryptString(kFipsPlain, kFipsKey, kAesPadLength, kAes128),
            std::string("1000000000000000") + kFipsCipher);
  // Mode 1: the same block followed by a whole padding block.
  const std::string pkcs = AesEncryptString(kFipsPlain, kFipsKey, kAesPadPkcs7, kAes128);
  ASSERT_EQ(pkcs.size(), 64u);
  EXPECT_EQ(pkcs.substr(0, 32), kFipsCipher);
  EXPECT_EQ(
      pkcs.substr(32),
      AesEncryptString(std::string(16, '\x10'), kFipsKey, kAesPadPkcs7, kAes128).substr(0, 32));
  // Mode 0 of an empty text is only the zero length; mode 1 is one padding block.
  EXPECT_EQ(AesEncryptString("", "key", kAesPadLength, kAes128), "0000000000000000");
  EXPECT_EQ(AesEncryptString("", "key", kAesPadPkcs7, kAes128).size(), 32u);
  // A partial block is zero-filled in mode 0.
  EXPECT_EQ(AesEncryptString("ab", "key", kAesPadLength, kAes128),
            AesEncryptString(std::string("ab\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), "key",
                             kAesPadLength, kAes128)
                .replace(0, 2, "02"));
}

TEST(AesString, RoundTripsEveryModeAndKeySize) {
  for (int mode : {0, 1}) {
    for (int variant : {kAes128, kAes192, kAes256}) {
      // 200: a length whose low byte has the top bit set (C8 00 ...).
      for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 33u, 200u}) {
        const std::string plain = crypto_test::Pattern(size, static_cast<unsigned>(size + 1));
        const std::string hex = AesEncryptString(plain, "a key text", mode, variant);
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        if (mode == kAesPadLength && size == 200) {
          EXPECT_EQ(hex.substr(0, 16), "C800000000000000");
        }
        EXPECT_EQ(AesDecryptString(hex, "a key text", mode, variant), plain)
            << "mode " << mode << " variant " << variant << " size " << size;
      }
    }
  }
}

TEST(AesString, PreparesTheKeyByCuttingOrZeroFilling) {
  const std::string plain = "configuration value";
  const auto enc = [&](std::string_view key, int variant) {
    return AesEncryptString(plain, key, kAesPadLength, variant);
  };
  EXPECT_EQ(enc("short", kAes128), enc(std::string("short\0\0\0\0\0\0\0\0\0\0\0", 16), kAes128));
  EXPECT_EQ(enc(std::string_view{}, kAes128), enc(std::string(16, '\0'), kAes128));
  EXPECT_EQ(enc("0123456789abcdefXYZ", kAes128), enc("0123456789abcdef", kAes128));
  EXPECT_EQ(enc("0123456789abcdef0123456789abcdefXYZ", kAes256),
            enc("0123456789abcdef0123456789abcdef", kAes256));
  EXPECT_NE(enc("0123456789abcdefXYZ", kAes192), enc("0123456789abcdef", kAes192));
}

TEST(AesString, DecryptionAcceptsLowerCaseAndLeavesForeignPaddingAlone) {
  const std::string hex = AesEncryptString("text", "k", kAesPadLength, kAes128);
  std::string lower = hex;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(AesDecryptString(lower, "k", kAesPadLength, kAes128), "text");
  // Mode 1: a last block that does not end in valid padding comes back whole.
  const std::string block = "0123456789ABCDE\x05";
  const std::string noPad = AesEncryptString(block, "k", kAesPadLength, kAes128).substr(16);
  EXPECT_EQ(AesDecryptString(noPad, "k", kAesPadPkcs7, kAes128), block);
}

// Malformed texts raise; callers answer an empty text for them.
TEST(AesString, RejectsMalformedCipherTexts) {
  const std::string good = AesEncryptString("0123456789", "k", kAesPadLength, kAes128);
  const std::string cases[] = {
      good.substr(0, good.size() - 2),  // body not a multiple of 16
      good + "Z1",                      // not hexadecimal
      "00000000",                       // mode 0 without its 8 length bytes
  };
  for (const auto& text : cases) {
    EXPECT_THROW(AesDecryptString(text, "k", kAesPadLength, kAes128), CryptoError) << text;
  }
  EXPECT_THROW(AesDecryptString("00", "k", kAesPadPkcs7, kAes128), EAESError);
  EXPECT_THROW(AesEncryptString("x", "k", kAesPadLength, 3), EAESError);
}

// The stored length is checked against what was deciphered instead of being trusted: a forged
// prefix must not make the result longer than the data or negative.
TEST(AesString, StoredLengthOutsideTheDecipheredSizeIsRejected) {
  const std::string body = AesEncryptString("0123456789", "k", kAesPadLength, kAes128).substr(16);
  const char* forged[] = {
      "1100000000000000",  // 17 > 16 deciphered bytes
      "FFFFFFFFFFFFFFFF",  // -1
      "0000000000000080",  // most negative
      "0000000001000000",  // 4 GiB
  };
  for (const char* prefix : forged) {
    EXPECT_THROW(AesDecryptString(prefix + body, "k", kAesPadLength, kAes128), EAESError) << prefix;
  }
  EXPECT_THROW(AesDecryptString("0500000000000000", "k", kAesPadLength, kAes128), EAESError);
  // The bounds themselves are fine.
  EXPECT_EQ(AesDecryptString("1000000000000000" + body, "k", kAesPadLength, kAes128).size(), 16u);
  EXPECT_EQ(AesDecryptString("0000000000000000" + body, "k", kAesPadLength, kAes128), "");
  EXPECT_EQ(AesDecryptString("0000000000000000", "k", kAesPadLength, kAes128), "");
}

}  // namespace

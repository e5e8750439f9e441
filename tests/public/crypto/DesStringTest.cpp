/*
 * Checks DesEncryptString by deciphering its output with the plain ECB call of Des, which leaves
 * the padding in place so that it can be compared byte for byte. The treatment of short and long
 * keys is checked by comparing the output of keys that must count as equal.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestBytes.h"
#include "crypto/Des.h"
#include "crypto/DesString.h"

namespace {

using crypto_test::Bytes;
using crypto_test::Hex;
using crypto_test::U8;

// The key must hold at least 8 bytes, since Des gets only a pointer to it.
std::string DecryptAll(const std::string& cipher, std::string_view key8) {
  const crypto::Des des(reinterpret_cast<const std::uint8_t*>(key8.data()));
  std::string plain(cipher.size(), '\0');
  des.DecryptEcb(U8(cipher), reinterpret_cast<std::uint8_t*>(plain.data()), cipher.size() / 8);
  return plain;
}

TEST(DesString, PadsAsPkcs5AndEnciphersEachBlock) {
  const std::string key = Bytes("0123456789ABCDEF");
  const std::string cipher = crypto::DesEncryptString("Now is t", key);
  ASSERT_EQ(cipher.size(), 16u);
  EXPECT_EQ(Hex(cipher.substr(0, 8)), "3FA40E8A984D4815");
  // Eight characters already fill a block, so a whole block of padding follows, each byte holding
  // 8.
  EXPECT_EQ(DecryptAll(cipher, key), std::string("Now is t") + std::string(8, '\x08'));

  const std::pair<const char*, std::size_t> sizes[] = {
      {"", 8}, {"a", 8}, {"1234567", 8}, {"123456789", 16}};
  for (const auto& [plain, size] : sizes) {
    const std::string c = crypto::DesEncryptString(plain, "urlkey12");
    ASSERT_EQ(c.size(), size) << plain;
    const std::string p = DecryptAll(c, "urlkey12");
    // Each padding byte holds the number of them: "123456789" grows to 16 bytes with 7 bytes of
    // value 7.
    const std::size_t pad = size - std::string(plain).size();
    EXPECT_EQ(p, std::string(plain) + std::string(pad, static_cast<char>(pad))) << plain;
  }
}

TEST(DesString, UsesTheFirstEightKeyBytesZeroFilled) {
  EXPECT_EQ(crypto::DesEncryptString("data", "abc"),
            crypto::DesEncryptString("data", std::string("abc\0\0\0\0\0", 8)));
  EXPECT_EQ(crypto::DesEncryptString("data", "abcdefghXYZ"),
            crypto::DesEncryptString("data", "abcdefgh"));
  EXPECT_EQ(crypto::DesEncryptString(std::string_view{}, std::string_view{}),
            crypto::DesEncryptString("", std::string(8, '\0')));
}

}  // namespace

/*
 * Pads a copy of the plain bytes and enciphers that copy in place with DES.
 */
#include "crypto/DesString.h"

#include <cstdint>
#include <cstring>

#include "crypto/BlockDigest.h"
#include "crypto/Des.h"

namespace crypto {

std::string DesEncryptString(std::string_view plain, std::string_view keyText) {
  std::uint8_t key[8] = {};
  const std::size_t n = keyText.size() < 8 ? keyText.size() : 8;
  if (n > 0) std::memcpy(key, keyText.data(), n);
  const Des des(key);
  SecureZero(key, sizeof(key));

  // Between 1 and 8: a text of 8 bytes gets eight more of value 8, and an empty text becomes one
  // full block.
  const std::size_t pad = 8 - plain.size() % 8;
  std::string cipher(plain);
  cipher.append(pad, static_cast<char>(pad));
  auto* bytes = reinterpret_cast<std::uint8_t*>(cipher.data());
  des.EncryptEcb(bytes, bytes, cipher.size() / 8);
  return cipher;
}

}  // namespace crypto

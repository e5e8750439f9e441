// The AES string decoder on arbitrary text: it either raises CryptoError or returns at most the
// deciphered size; whatever it returns, encrypting that gives a text that decrypts back to it.
// The first byte chooses the pad mode and key size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crypto/AesString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] & 1;
  const int variant = (data[0] >> 1) % 3;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string key = "fuzz key text";
  std::string plain;
  try {
    plain = crypto::AesDecryptString(text, key, mode, variant);
  } catch (const crypto::CryptoError&) {
    return 0;
  }
  if (plain.size() > (text.size() + 1) / 2) std::abort();
  const std::string hex = crypto::AesEncryptString(plain, key, mode, variant);
  if (crypto::AesDecryptString(hex, key, mode, variant) != plain) std::abort();
  return 0;
}

#pragma once
// The AES string format: a byte string enciphered with AES in ECB mode and written as upper-case
// hexadecimal text. The key text's bytes are copied into a zero-filled key of 16, 24 or 32 bytes
// (cut when longer).
//  - Pad mode 0: the plain length as a signed 64-bit little-endian integer (not enciphered),
//    then the plain bytes enciphered with the last partial block filled with zeros.
//  - Pad mode 1: the plain bytes padded as PKCS#7 (1 to 16 bytes) and enciphered; no length.
// Any pad mode other than 1 is handled as mode 0.
#include <string>
#include <string_view>

#include "crypto/CryptoError.h"

namespace crypto {

class EAESError : public CryptoError {
 public:
  using CryptoError::CryptoError;
};

enum AesPadMode { kAesPadLength = 0, kAesPadPkcs7 = 1 };
// Key-size variants: 0 = 128, 1 = 192, 2 = 256 bits.
enum AesKeyVariant { kAes128 = 0, kAes192 = 1, kAes256 = 2 };

// Throws EAESError for a key-size variant other than 0..2.
std::string AesEncryptString(std::string_view plain, std::string_view keyText, int padMode,
                             int keyVariant);
// Accepts either case of hexadecimal digits. Throws CryptoError on a non-hexadecimal character
// and EAESError on a cipher body that is not a multiple of 16 bytes, a mode-0 text without its
// 8 length bytes, or a stored length outside 0..deciphered size.
std::string AesDecryptString(std::string_view hexText, std::string_view keyText, int padMode,
                             int keyVariant);

}  // namespace crypto

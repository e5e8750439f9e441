/*
 * Turns byte strings into hexadecimal AES text and back, working in place on one string buffer
 * that holds an optional 8-byte length followed by the cipher body. Both directions shrink or fill
 * the key text to a fixed size, expand it into an Aes object and run ECB over the body alone.
 * Encryption works out the padded size before it allocates; decryption checks the layout first and
 * trims the padding last.
 */
#include "crypto/AesString.h"

#include <cstdint>
#include <cstring>

#include "crypto/Aes.h"
#include "crypto/BlockDigest.h"
#include "crypto/Hex.h"

namespace crypto {
namespace {

constexpr std::size_t kLengthBytes = 8;

// Zero-filled key buffer of the variant's size holding the key text's leading bytes.
class KeyBuffer {
 public:
  KeyBuffer(std::string_view keyText, int keyVariant) {
    // Checked before the size is computed, so size_ stays within the 32 bytes of bytes_: variant 1
    // gives 16 + 8 * 1 = 24.
    if (keyVariant < kAes128 || keyVariant > kAes256) throw EAESError("Invalid key size variant");
    size_ = 16 + 8 * static_cast<std::size_t>(keyVariant);
    const std::size_t n = keyText.size() < size_ ? keyText.size() : size_;
    if (n > 0) std::memcpy(bytes_, keyText.data(), n);
  }
  ~KeyBuffer() { SecureZero(bytes_, sizeof(bytes_)); }
  const std::uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t bytes_[32] = {};
  std::size_t size_;
};

std::uint8_t* Bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

}  // namespace

std::string AesEncryptString(std::string_view plain, std::string_view keyText, int padMode,
                             int keyVariant) {
  const KeyBuffer key(keyText, keyVariant);
  const Aes aes(key.data(), key.size());
  const bool pkcs7 = padMode == kAesPadPkcs7;
  const std::size_t prefix = pkcs7 ? 0 : kLengthBytes;
  // PKCS#7 adds a whole block when the data already fills its blocks, mode 0 does not: 16 plain
  // bytes give a body of 32 or 16 bytes, and an empty text gives 16 or 0.
  const std::size_t body = pkcs7 ? (plain.size() / 16 + 1) * 16 : (plain.size() + 15) / 16 * 16;

  std::string cipher(prefix + body, '\0');
  if (!pkcs7) {
    const auto length = static_cast<std::uint64_t>(plain.size());
    for (std::size_t i = 0; i < kLengthBytes; ++i) cipher[i] = static_cast<char>(length >> (8 * i));
  }
  if (!plain.empty()) std::memcpy(cipher.data() + prefix, plain.data(), plain.size());
  if (pkcs7) {
    // The pad is 1 to 16 bytes: 20 plain bytes have a body of 32, so twelve bytes of value 12
    // follow. In mode 0 the string's initial zeros serve as the fill.
    const std::size_t pad = body - plain.size();
    std::memset(cipher.data() + prefix + plain.size(), static_cast<int>(pad), pad);
  }
  aes.EncryptEcb(Bytes(cipher) + prefix, Bytes(cipher) + prefix, body / 16);
  return ToHexUpper(cipher);
}

std::string AesDecryptString(std::string_view hexText, std::string_view keyText, int padMode,
                             int keyVariant) {
  std::string data = FromHex(hexText);
  const bool pkcs7 = padMode == kAesPadPkcs7;
  std::int64_t storedLength = 0;
  std::size_t prefix = 0;
  if (!pkcs7) {
    if (data.size() < kLengthBytes) throw EAESError("Stream read error");
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) {
      // The cast to an unsigned byte keeps values from 0x80 up from sign-extending over the higher
      // bytes.
      length |= std::uint64_t{static_cast<std::uint8_t>(data[i])} << (8 * i);
    }
    storedLength = static_cast<std::int64_t>(length);
    prefix = kLengthBytes;
  }
  const std::size_t body = data.size() - prefix;
  if (body % 16 != 0) throw EAESError("Invalid buffer size for decryption");

  const KeyBuffer key(keyText, keyVariant);
  const Aes aes(key.data(), key.size());
  aes.DecryptEcb(Bytes(data) + prefix, Bytes(data) + prefix, body / 16);
  data.erase(0, prefix);

  if (pkcs7) {
    if (!data.empty()) {
      const auto n = static_cast<std::uint8_t>(data.back());
      // Padding is removed only when the last n bytes all equal n; otherwise the deciphered bytes
      // are returned whole and no error is raised.
      if (n >= 1 && n <= 16 && data.size() >= n &&
          data.find_first_not_of(static_cast<char>(n), data.size() - n) == std::string::npos) {
        data.resize(data.size() - n);
      }
    }
    return data;
  }
  // A length that the cipher text cannot hold means the text was not made by this format.
  if (storedLength < 0 || static_cast<std::uint64_t>(storedLength) > data.size()) {
    throw EAESError("Invalid stored length");
  }
  // Cuts off the zero fill of the last block.
  data.resize(static_cast<std::size_t>(storedLength));
  return data;
}

}  // namespace crypto

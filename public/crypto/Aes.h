#pragma once
// The AES block cipher (FIPS 197) with 128-, 192- and 256-bit keys, one 16-byte block at a time
// (callers chain blocks in ECB mode).
#include <cstddef>
#include <cstdint>

namespace crypto {

class Aes {
 public:
  static constexpr std::size_t kBlockSize = 16;

  // keySize is 16, 24 or 32 bytes; anything else throws CryptoError.
  Aes(const std::uint8_t* key, std::size_t keySize);
  ~Aes();
  Aes(const Aes&) = delete;
  Aes& operator=(const Aes&) = delete;

  void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
  void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
  // ECB over `blocks` consecutive blocks; in and out may be the same buffer.
  void EncryptEcb(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const;
  void DecryptEcb(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const;

 private:
  int rounds_;
  std::uint32_t encKeys_[60];
  std::uint32_t decKeys_[60];
};

}  // namespace crypto

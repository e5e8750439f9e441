#pragma once
// The DES block cipher (FIPS 46-3), one 8-byte block at a time (callers chain blocks in ECB
// mode). The block's first byte holds bits 1 to 8, its most significant bit first.
#include <cstddef>
#include <cstdint>

namespace crypto {

class Des {
 public:
  static constexpr std::size_t kBlockSize = 8;

  explicit Des(const std::uint8_t key[8]);
  ~Des();
  Des(const Des&) = delete;
  Des& operator=(const Des&) = delete;

  void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
  void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
  // ECB over `blocks` consecutive blocks; in and out may be the same buffer.
  void EncryptEcb(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const;
  void DecryptEcb(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const;

 private:
  void Crypt(const std::uint8_t* in, std::uint8_t* out, bool decrypt) const;
  // Per round, the eight 6-bit groups of the 48-bit round key.
  std::uint8_t roundKeys_[16][8];
};

}  // namespace crypto

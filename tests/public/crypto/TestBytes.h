/*
 * Turns hex text into byte strings and back, views a string as unsigned bytes and makes repeatable
 * filler data.
 */
#pragma once
// Byte-string helpers of the crypto tests.
#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/Hex.h"

namespace crypto_test {

inline std::string Bytes(std::string_view hex) { return crypto::FromHex(hex); }
inline std::string Hex(std::string_view bytes) { return crypto::ToHexUpper(bytes); }
// The pointer holds only while the string lives and is not changed.
inline const std::uint8_t* U8(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Deterministic filler bytes.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
  std::string s(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  // The top byte is used because the low bits of such a generator repeat after short periods.
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

}  // namespace crypto_test

#pragma once
// Hexadecimal text forms of byte strings: lower case for MD5, upper case for SHA-1 and the AES
// string format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace crypto {

std::string ToHexLower(const std::uint8_t* bytes, std::size_t size);
std::string ToHexUpper(const std::uint8_t* bytes, std::size_t size);
inline std::string ToHexUpper(std::string_view bytes) {
  return ToHexUpper(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Reads two digits per byte (either case); a trailing single digit is read as one byte of that
// value. Throws CryptoError on a character that is not a hexadecimal digit.
std::string FromHex(std::string_view hex);

}  // namespace crypto

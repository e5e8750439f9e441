/*
 * Writes bytes as pairs of hexadecimal digits and reads them back. Both public writers share one
 * routine and differ only in the digit set they pass to it.
 */
#include "crypto/Hex.h"

#include "Text/Utf.h"
#include "crypto/CryptoError.h"

namespace crypto {
namespace {

std::string ToHex(const std::uint8_t* bytes, std::size_t size, const char* digits) {
  std::string out(size * 2, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 0x0f];
  }
  return out;
}

int DigitValue(char c) { return text::HexDigitValue(c); }

[[noreturn]] void ThrowBadDigits(std::string_view digits) {
  throw CryptoError("'" + std::string(digits) + "' is not a valid hexadecimal value");
}

}  // namespace

std::string ToHexLower(const std::uint8_t* bytes, std::size_t size) {
  return ToHex(bytes, size, "0123456789abcdef");
}

std::string ToHexUpper(const std::uint8_t* bytes, std::size_t size) {
  return ToHex(bytes, size, "0123456789ABCDEF");
}

std::string FromHex(std::string_view hex) {
  std::string out;
  out.reserve((hex.size() + 1) / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // substr stops at the end of the text, so an odd last digit forms a pair of one: "ABC" gives
    // the bytes AB and 0C.
    const std::string_view pair = hex.substr(i, 2);
    int value = 0;
    for (char c : pair) {
      const int d = DigitValue(c);
      // A negative value marks a character that is no digit; the exception quotes the whole pair
      // and the bytes read so far are discarded.
      if (d < 0) ThrowBadDigits(pair);
      value = value * 16 + d;
    }
    out.push_back(static_cast<char>(value));
  }
  return out;
}

}  // namespace crypto

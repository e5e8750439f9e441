#pragma once
// Base64 with the RFC 4648 alphabet and "=" padding, no line breaks, on byte strings.
#include <string>
#include <string_view>

namespace crypto {

std::string Base64EncodeString(std::string_view bytes);

// Lenient: every character outside the alphabet and "=" is dropped, so line breaks and blanks
// do not matter and decoding never fails. Each group of 4 characters gives 3 bytes, 2 when only
// its fourth is "=", 1 when its third is "=". A last incomplete group of 2 or 3 characters
// gives 1 or 2 bytes as if it were padded; a single character left over gives nothing.
std::string Base64DecodeString(std::string_view text);

}  // namespace crypto

#pragma once
// Descriptor files: 32 upper-case hexadecimal characters of the MD5 of everything after them,
// then the content enciphered with DES block by block (ECB), a last part of fewer than 8 bytes
// stored as it is. There is no length field and no padding.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace crypto {

enum OrvoResult : std::int32_t {
  kOrvoOk = 0,
  kOrvoDigestMismatch = 2,
  kOrvoDecipherFailed = 3,  // kept for callers; this DES never reports failure
  kOrvoDecipherError = 6,   // kept for callers; this DES raises no error
  kOrvoReadError = -1,
};

constexpr std::size_t kOrvoDigestChars = 32;

// The 8 DES key bytes: the low bytes of the key text's first 8 characters, the text filled up
// with "?" when shorter.
std::array<std::uint8_t, 8> OrvoDesKey(std::wstring_view keyText);

// Checks and deciphers the bytes of a descriptor file; `plain` is only meaningful for kOrvoOk.
// A file shorter than the digest is a mismatch (its body is empty, its digest text incomplete).
std::int32_t DecryptOrvoContent(std::string_view fileBytes, std::wstring_view keyText,
                                std::string& plain);

}  // namespace crypto

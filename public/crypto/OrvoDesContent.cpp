/*
 * Checks the MD5 text at the head of a descriptor file against the rest, and deciphers that rest
 * with DES only when they match. On a mismatch the caller's output string is left untouched.
 */
#include "crypto/OrvoDesContent.h"

#include "crypto/BlockDigest.h"
#include "crypto/Des.h"
#include "crypto/Hex.h"
#include "crypto/Md5.h"

namespace crypto {

std::array<std::uint8_t, 8> OrvoDesKey(std::wstring_view keyText) {
  std::array<std::uint8_t, 8> key;
  for (std::size_t i = 0; i < key.size(); ++i) {
    // Keeps only the low byte, so U+0141 gives 0x41.
    key[i] = i < keyText.size() ? static_cast<std::uint8_t>(keyText[i] & 0xff) : std::uint8_t{'?'};
  }
  return key;
}

std::int32_t DecryptOrvoContent(std::string_view fileBytes, std::wstring_view keyText,
                                std::string& plain) {
  const std::string_view expected = fileBytes.substr(0, kOrvoDigestChars);
  // Uses the actual length of the head, so a short file yields an empty body instead of an
  // out-of-range exception.
  const std::string_view body = fileBytes.substr(expected.size());
  const Md5Digest digest = MD5String(body);
  if (ToHexUpper(digest.data(), digest.size()) != expected) return kOrvoDigestMismatch;

  std::array<std::uint8_t, 8> key = OrvoDesKey(keyText);
  const Des des(key.data());
  SecureZero(key.data(), key.size());
  plain.assign(body);
  auto* bytes = reinterpret_cast<std::uint8_t*>(plain.data());
  // The division drops a remainder: of 20 bytes two blocks are deciphered and the last 4 stay as
  // copied.
  des.DecryptEcb(bytes, bytes, plain.size() / Des::kBlockSize);
  return kOrvoOk;
}

}  // namespace crypto

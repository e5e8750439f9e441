#pragma once
// Writes descriptor-file bytes the way the reader expects them: the upper-case MD5 text of the
// body, then whole blocks enciphered with DES and the tail as it is.
#include <string>
#include <string_view>

#include "crypto/Des.h"
#include "crypto/Hex.h"
#include "crypto/Md5.h"
#include "crypto/OrvoDesContent.h"

namespace orvo_fixture {

inline std::string EncodeOrvo(std::string_view plain, std::wstring_view keyText) {
  const auto key = crypto::OrvoDesKey(keyText);
  const crypto::Des des(key.data());
  std::string body(plain);
  auto* bytes = reinterpret_cast<std::uint8_t*>(body.data());
  des.EncryptEcb(bytes, bytes, body.size() / 8);
  const crypto::Md5Digest digest = crypto::MD5String(body);
  return crypto::ToHexUpper(digest.data(), digest.size()) + body;
}

}  // namespace orvo_fixture

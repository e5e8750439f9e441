#include "crypto/Base64.h"

#include <array>
#include <cstdint>

namespace crypto {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kPad = -2;
constexpr std::int8_t kOther = -1;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = kOther;
  for (int i = 0; i < 64; ++i) table[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  table['='] = kPad;
  return table;
}
constexpr std::array<std::int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64EncodeString(std::string_view bytes) {
  std::string out;
  out.resize((bytes.size() + 2) / 3 * 4);
  auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t n = bytes.size();
  char* o = out.data();
  for (; n >= 3; n -= 3, in += 3, o += 4) {
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
  }
  if (n > 0) {
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (n == 2 ? std::uint32_t{in[1]} << 8 : 0);
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = n == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    o[3] = '=';
  }
  return out;
}

std::string Base64DecodeString(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::size_t i = 0;
  // Padding before the first alphabet character is skipped with everything else.
  while (i < text.size() && kDecode[static_cast<std::uint8_t>(text[i])] < 0) ++i;

  std::int8_t group[4];
  int filled = 0;
  auto flush = [&](int count) {
    // "=" counts as zero bits; it decides how many bytes the group gives.
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 6) | static_cast<std::uint32_t>(k < count && group[k] >= 0 ? group[k] : 0);
    int bytes = count - 1;  // 4 -> 3, 3 -> 2, 2 -> 1
    if (count == 4 && group[2] == kPad) {
      bytes = 1;
    } else if (count == 4 && group[3] == kPad) {
      bytes = 2;
    } else if (count == 3 && group[2] == kPad) {
      bytes = 1;
    }
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>(v >> (16 - 8 * k)));
  };
  for (; i < text.size(); ++i) {
    const std::int8_t d = kDecode[static_cast<std::uint8_t>(text[i])];
    if (d == kOther) continue;
    group[filled++] = d;
    if (filled == 4) {
      flush(4);
      filled = 0;
    }
  }
  if (filled >= 2) flush(filled);
  return out;
}

}  // namespace crypto

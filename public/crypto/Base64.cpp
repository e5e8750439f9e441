/*
 * Converts between bytes and Base64 text through a 64-character alphabet and a reverse table built
 * from it at compile time. Decoding takes clean groups of four in a fast loop and falls back to
 * collecting single characters when a group holds padding or foreign characters, returning to the
 * fast loop once that group is complete.
 */
#include "crypto/Base64.h"

#include <array>
#include <cstdint>

namespace crypto {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kPad = -2;
constexpr std::int8_t kOther = -1;

// Both markers are negative, so a sign test separates alphabet values 0 to 63 from everything
// else.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = kOther;
  for (int i = 0; i < 64; ++i)
    table[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  table['='] = kPad;
  return table;
}
constexpr std::array<std::int8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64EncodeString(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups of four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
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
    // The one or two bytes left sit at the top of the 24 bits with zeros below them, and the
    // absent byte is never read.
    const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (n == 2 ? std::uint32_t{in[1]} << 8 : 0);
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = n == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    o[3] = '=';
  }
  return out;
}

std::string Base64DecodeString(std::string_view text) {
  // Sized for the largest possible result and cut at the end: 7 characters reserve 1 * 3 + 3 = 6
  // bytes, of which at most 5 are used.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  char* o = out.data();
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* end = p + text.size();
  // Padding before the first alphabet character is skipped with everything else.
  while (p < end && kDecode[*p] < 0) ++p;

  std::int8_t group[4];
  int filled = 0;
  // "=" counts as zero bits; it decides how many bytes a group gives.
  auto flush = [&](int count) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      v = (v << 6) | static_cast<std::uint32_t>(k < count && group[k] >= 0 ? group[k] : 0);
    }
    int bytes = count - 1;  // 4 -> 3, 3 -> 2, 2 -> 1
    if (count >= 3 && group[2] == kPad) {
      bytes = 1;
    } else if (count == 4 && group[3] == kPad) {
      bytes = 2;
    }
    for (int k = 0; k < bytes; ++k) *o++ = static_cast<char>(v >> (16 - 8 * k));
  };
  while (p < end) {
    // Fast path: four alphabet characters at a group boundary (the usual case).
    while (filled == 0 && end - p >= 4) {
      const std::int8_t a = kDecode[p[0]], b = kDecode[p[1]], c = kDecode[p[2]], d = kDecode[p[3]];
      // The OR is negative as soon as one of the four values is; p has not moved, so the slow path
      // reads the same characters again.
      if ((a | b | c | d) < 0) break;
      const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) |
                              (std::uint32_t(c) << 6) | std::uint32_t(d);
      o[0] = static_cast<char>(v >> 16);
      o[1] = static_cast<char>(v >> 8);
      o[2] = static_cast<char>(v);
      o += 3;
      p += 4;
    }
    if (p == end) break;
    const std::int8_t d = kDecode[*p++];
    // Dropped characters do not advance filled, so a group may span line breaks.
    if (d == kOther) continue;
    group[filled++] = d;
    if (filled == 4) {
      flush(4);
      filled = 0;
    }
  }
  // One leftover character carries only 6 bits, too few for a byte.
  if (filled >= 2) flush(filled);
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

}  // namespace crypto

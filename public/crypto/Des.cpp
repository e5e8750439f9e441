/*
 * Enciphers and deciphers 8-byte blocks with DES, trading the standard's bit-by-bit permutations
 * for table lookups. The constructor derives sixteen round keys, already split into 6-bit groups,
 * and the destructor zeroes them. Crypt does the work for both directions and for the single-block
 * and ECB calls, differing only in the order in which it takes the round keys. The lookup tables
 * do not depend on the key and are shared by all Des objects.
 */
#include "crypto/Des.h"

#include <bit>

#include "crypto/BlockDigest.h"

namespace crypto {
namespace {

// Tables of FIPS 46-3; bit positions count from 1 at the most significant bit.
// clang-format off
constexpr std::uint8_t kIP[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr std::uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                 2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr std::uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                   10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                   63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                   14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                                   23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                                   41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                                   44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, so after sixteen rounds both 28-bit key halves are back where they
// began.
constexpr std::uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr std::uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};
// clang-format on

// Output bit j (from the top of outBits) is input bit table[j] (from the top of inBits).
constexpr std::uint64_t Permute(std::uint64_t in, int inBits, const std::uint8_t* table,
                                int outBits) {
  std::uint64_t out = 0;
  // The table counts from 1 at the top, so the shift inBits - table[j] turns a position into a
  // distance from the lowest bit: position 58 of 64 is shifted right by 6.
  for (int j = 0; j < outBits; ++j) out = (out << 1) | ((in >> (inBits - table[j])) & 1);
  return out;
}

// Lookup tables built once: the initial and final permutations byte by byte, and each S-box
// merged with the permutation P.
struct Tables {
  std::uint64_t ip[8][256];
  std::uint64_t fp[8][256];
  std::uint32_t sp[8][64];
};

// A bit permutation can be done on each input byte alone and the results joined, so 8 tables of
// 256 entries replace 64 single-bit moves.
Tables BuildTables() {
  Tables t{};
  std::uint8_t fpTable[64] = {};
  // Inverts kIP: its first entry is 58, so output bit 1 comes from input bit 58, and fpTable[57] =
  // 1 sends that bit back.
  for (int j = 0; j < 64; ++j) fpTable[kIP[j] - 1] = static_cast<std::uint8_t>(j + 1);
  for (int b = 0; b < 8; ++b) {
    for (int v = 0; v < 256; ++v) {
      const std::uint64_t in = std::uint64_t(v) << (56 - 8 * b);
      t.ip[b][v] = Permute(in, 64, kIP, 64);
      t.fp[b][v] = Permute(in, 64, fpTable, 64);
    }
  }
  for (int s = 0; s < 8; ++s) {
    for (int v = 0; v < 64; ++v) {
      // The outer two of the six bits choose the row and the middle four the column. For v = 45
      // (101101) the row is 3 and the column 6, which in the first S-box gives 1.
      const int row = ((v >> 4) & 2) | (v & 1);
      const int col = (v >> 1) & 15;
      // Puts the 4-bit result where P expects it: the first box fills the top four bits, the
      // eighth the lowest four.
      const std::uint32_t raw = std::uint32_t(kS[s][row * 16 + col]) << (28 - 4 * s);
      t.sp[s][v] = static_cast<std::uint32_t>(Permute(raw, 32, kP, 32));
    }
  }
  return t;
}

const Tables& T() {
  // Built on the first call; the language makes the initialisation of a local static run once even
  // when several threads arrive together.
  static const Tables tables = BuildTables();
  return tables;
}

inline std::uint64_t ApplyBytes(const std::uint64_t (&table)[8][256], std::uint64_t x) {
  std::uint64_t out = 0;
  // Each byte's entry sets different output bits, so OR joins them without collisions.
  for (int b = 0; b < 8; ++b) out |= table[b][(x >> (56 - 8 * b)) & 0xff];
  return out;
}

}  // namespace

Des::Des(const std::uint8_t key[8]) {
  std::uint64_t k = 0;
  for (int i = 0; i < 8; ++i) k = (k << 8) | key[i];
  // PC1 leaves out bits 8, 16 and so on up to 64, so the lowest bit of each key byte has no effect
  // on the cipher.
  const std::uint64_t cd = Permute(k, 64, kPC1, 56);
  std::uint32_t c = static_cast<std::uint32_t>(cd >> 28),
                d = static_cast<std::uint32_t>(cd & 0x0fffffff);
  for (int r = 0; r < 16; ++r) {
    for (int s = 0; s < kShifts[r]; ++s) {
      // Rotates within 28 bits: the bit pushed out at the top returns at the bottom, and the mask
      // clears what spills above. The halves carry over from round to round, so the rounds must
      // run in order.
      c = ((c << 1) | (c >> 27)) & 0x0fffffff;
      d = ((d << 1) | (d >> 27)) & 0x0fffffff;
    }
    const std::uint64_t sub = Permute((std::uint64_t(c) << 28) | d, 56, kPC2, 48);
    for (int g = 0; g < 8; ++g)
      roundKeys_[r][g] = static_cast<std::uint8_t>((sub >> (42 - 6 * g)) & 0x3f);
  }
}

Des::~Des() { SecureZero(roundKeys_, sizeof(roundKeys_)); }

void Des::Crypt(const std::uint8_t* in, std::uint8_t* out, bool decrypt) const {
  const Tables& t = T();
  std::uint64_t x = 0;
  for (int i = 0; i < 8; ++i) x = (x << 8) | in[i];
  x = ApplyBytes(t.ip, x);
  std::uint32_t l = static_cast<std::uint32_t>(x >> 32), r = static_cast<std::uint32_t>(x);
  for (int round = 0; round < 16; ++round) {
    // Deciphering is the same network with the round keys taken last to first.
    const std::uint8_t* k = roundKeys_[decrypt ? 15 - round : round];
    // Expansion E: group g is the 6 bits of r starting one bit before bit 4g + 1 (cyclically).
    std::uint32_t f = 0;
    for (int g = 0; g < 8; ++g) {
      // The rotation brings each group to the top six bits. Group 0 rotates left by 31 and gets
      // bits 32, 1, 2, 3, 4, 5; group 1 rotates by 3 and gets bits 4 to 9. The boxes' outputs
      // occupy separate bits, so XOR merely gathers them.
      f ^= t.sp[g][((std::rotl(r, (4 * g + 31) % 32) >> 26) ^ k[g]) & 0x3f];
    }
    const std::uint32_t next = l ^ f;
    l = r;
    r = next;
  }
  // The halves go in swapped, undoing the exchange of the last round; without this the reversed
  // key order would not decipher.
  x = ApplyBytes(t.fp, (std::uint64_t(r) << 32) | l);
  // Output is written only after the whole input block has been read into x, which is what lets in
  // and out be the same buffer.
  for (int i = 7; i >= 0; --i, x >>= 8) out[i] = static_cast<std::uint8_t>(x);
}

void Des::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const { Crypt(in, out, false); }
void Des::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const { Crypt(in, out, true); }

void Des::EncryptEcb(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const {
  for (; blocks > 0; --blocks, in += kBlockSize, out += kBlockSize) Crypt(in, out, false);
}

void Des::DecryptEcb(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const {
  for (; blocks > 0; --blocks, in += kBlockSize, out += kBlockSize) Crypt(in, out, true);
}

}  // namespace crypto

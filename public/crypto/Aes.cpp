/*
 * Implements the AES block cipher with lookup tables that merge byte substitution and column
 * mixing. The constructor expands the key once into two schedules, one for each direction, and the
 * block methods only read them. Decryption runs the same round structure as encryption, which
 * works because its inner round keys are already transformed. The ECB methods just repeat the
 * block methods over consecutive blocks.
 */
#include "crypto/Aes.h"

#include <array>
#include <bit>

#include "crypto/BlockDigest.h"
#include "crypto/CryptoError.h"

namespace crypto {
namespace {

// The S-box and the round tables are computed at compile time from the field arithmetic.
constexpr std::uint8_t Times2(std::uint8_t x) {
  // Doubling in the AES field: a bit shifted out of the byte is folded back with 0x1b, so 0xae
  // gives 0x5c ^ 0x1b = 0x47.
  return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}
constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t r = 0;
  // Adds (XORs) the doubled values of a that match the set bits of b: for b = 3 that is a ^
  // Times2(a).
  for (; b != 0; b >>= 1, a = Times2(a)) {
    if (b & 1) r ^= a;
  }
  return r;
}
constexpr std::uint8_t Rotl8(std::uint8_t x, int n) {
  return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

struct Tables {
  std::uint8_t sbox[256];
  std::uint8_t inv[256];
  std::uint32_t te[256];  // column of MixColumns (2,1,1,3) times S(x), big-endian packed
  std::uint32_t td[256];  // column of InvMixColumns (e,9,d,b) times InvS(x)
};

constexpr Tables MakeTables() {
  Tables t{};
  // Walk the multiplicative group with generator 3 (p) and its inverse (q).
  std::uint8_t p = 1, q = 1;
  do {
    // p is multiplied by 3 while q is divided by 3, so q stays the inverse of p. The first pass
    // gives p = 0x03 and q = 0xf6. The loop meets each nonzero byte once before p returns to 1.
    p = static_cast<std::uint8_t>(p ^ Times2(p));
    q = static_cast<std::uint8_t>(q ^ (q << 1));
    q = static_cast<std::uint8_t>(q ^ (q << 2));
    q = static_cast<std::uint8_t>(q ^ (q << 4));
    if (q & 0x80) q ^= 0x09;
    t.sbox[p] =
        static_cast<std::uint8_t>(q ^ Rotl8(q, 1) ^ Rotl8(q, 2) ^ Rotl8(q, 3) ^ Rotl8(q, 4) ^ 0x63);
  } while (p != 1);
  // Zero has no inverse and the loop never reaches it, so its entry is the affine constant alone.
  t.sbox[0] = 0x63;
  for (int i = 0; i < 256; ++i) t.inv[t.sbox[i]] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t s = t.sbox[i];
    t.te[i] = (std::uint32_t{Mul(s, 2)} << 24) | (std::uint32_t{s} << 16) |
              (std::uint32_t{s} << 8) | Mul(s, 3);
    const std::uint8_t v = t.inv[i];
    t.td[i] = (std::uint32_t{Mul(v, 14)} << 24) | (std::uint32_t{Mul(v, 9)} << 16) |
              (std::uint32_t{Mul(v, 13)} << 8) | Mul(v, 11);
  }
  return t;
}

constexpr Tables kT = MakeTables();

// One table serves all four byte positions: the column for row n is the row 0 column rotated right
// by n bytes.
inline std::uint32_t Te(int n, std::uint32_t x) { return std::rotr(kT.te[x & 0xff], 8 * n); }
inline std::uint32_t Td(int n, std::uint32_t x) { return std::rotr(kT.td[x & 0xff], 8 * n); }
inline std::uint32_t S(std::uint32_t x) { return kT.sbox[x & 0xff]; }
inline std::uint32_t InvS(std::uint32_t x) { return kT.inv[x & 0xff]; }

inline std::uint32_t Load(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
inline void Store(std::uint32_t v, std::uint8_t* p) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

inline std::uint32_t SubWord(std::uint32_t w) {
  return (S(w >> 24) << 24) | (S(w >> 16) << 16) | (S(w >> 8) << 8) | S(w);
}
// InvMixColumns of one column, for the round keys of the equivalent inverse cipher.
inline std::uint32_t InvMix(std::uint32_t w) {
  // td already contains InvS, so applying S first cancels it and leaves only the column mixing.
  return Td(0, S(w >> 24)) ^ Td(1, S(w >> 16)) ^ Td(2, S(w >> 8)) ^ Td(3, S(w));
}

}  // namespace

Aes::Aes(const std::uint8_t* key, std::size_t keySize) {
  if (keySize != 16 && keySize != 24 && keySize != 32) throw CryptoError("Invalid AES key size");
  const int nk = static_cast<int>(keySize / 4);
  // Key sizes of 16, 24 and 32 bytes give 10, 12 and 14 rounds, hence 44, 52 and 60 schedule
  // words.
  rounds_ = nk + 6;
  const int words = 4 * (rounds_ + 1);
  for (int i = 0; i < nk; ++i) encKeys_[i] = Load(key + 4 * i);
  std::uint32_t rcon = 0x01;
  for (int i = nk; i < words; ++i) {
    std::uint32_t w = encKeys_[i - 1];
    if (i % nk == 0) {
      w = SubWord(std::rotl(w, 8)) ^ (rcon << 24);
      // Doubling in the field keeps rcon within a byte: after 0x80 comes 0x1b, which a 16-byte key
      // reaches at word 36.
      rcon = Times2(static_cast<std::uint8_t>(rcon));
    } else if (nk > 6 && i % nk == 4) {
      // Only 32-byte keys get this extra substitution, halfway through each group of eight words.
      w = SubWord(w);
    }
    encKeys_[i] = encKeys_[i - nk] ^ w;
  }
  // Decryption keys: the round keys in reverse order, inner ones through InvMixColumns.
  for (int r = 0; r <= rounds_; ++r) {
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t w = encKeys_[4 * (rounds_ - r) + c];
      // The outer two keys stay unmixed because they are added where no column mixing follows or
      // precedes them.
      decKeys_[4 * r + c] = (r == 0 || r == rounds_) ? w : InvMix(w);
    }
  }
}

Aes::~Aes() {
  SecureZero(encKeys_, sizeof(encKeys_));
  SecureZero(decKeys_, sizeof(decKeys_));
}

void Aes::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  const std::uint32_t* rk = encKeys_;
  // The whole input is loaded before anything is stored, so in and out may be the same block.
  std::uint32_t s0 = Load(in) ^ rk[0], s1 = Load(in + 4) ^ rk[1];
  std::uint32_t s2 = Load(in + 8) ^ rk[2], s3 = Load(in + 12) ^ rk[3];
  for (int r = 1; r < rounds_; ++r) {
    rk += 4;
    // Taking each byte from the next column along performs ShiftRows; the table lookups do the
    // rest of the round.
    const std::uint32_t t0 = Te(0, s0 >> 24) ^ Te(1, s1 >> 16) ^ Te(2, s2 >> 8) ^ Te(3, s3) ^ rk[0];
    const std::uint32_t t1 = Te(0, s1 >> 24) ^ Te(1, s2 >> 16) ^ Te(2, s3 >> 8) ^ Te(3, s0) ^ rk[1];
    const std::uint32_t t2 = Te(0, s2 >> 24) ^ Te(1, s3 >> 16) ^ Te(2, s0 >> 8) ^ Te(3, s1) ^ rk[2];
    const std::uint32_t t3 = Te(0, s3 >> 24) ^ Te(1, s0 >> 16) ^ Te(2, s1 >> 8) ^ Te(3, s2) ^ rk[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  rk += 4;
  // The final round has no MixColumns, so it uses the plain S-box instead of the te table.
  auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (S(a >> 24) << 24) | (S(b >> 16) << 16) | (S(c >> 8) << 8) | S(d);
  };
  Store(last(s0, s1, s2, s3) ^ rk[0], out);
  Store(last(s1, s2, s3, s0) ^ rk[1], out + 4);
  Store(last(s2, s3, s0, s1) ^ rk[2], out + 8);
  Store(last(s3, s0, s1, s2) ^ rk[3], out + 12);
}

void Aes::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  const std::uint32_t* rk = decKeys_;
  std::uint32_t s0 = Load(in) ^ rk[0], s1 = Load(in + 4) ^ rk[1];
  std::uint32_t s2 = Load(in + 8) ^ rk[2], s3 = Load(in + 12) ^ rk[3];
  for (int r = 1; r < rounds_; ++r) {
    rk += 4;
    // Here the columns are taken in the opposite direction (s0, s3, s2, s1), which undoes the row
    // shift of encryption.
    const std::uint32_t t0 = Td(0, s0 >> 24) ^ Td(1, s3 >> 16) ^ Td(2, s2 >> 8) ^ Td(3, s1) ^ rk[0];
    const std::uint32_t t1 = Td(0, s1 >> 24) ^ Td(1, s0 >> 16) ^ Td(2, s3 >> 8) ^ Td(3, s2) ^ rk[1];
    const std::uint32_t t2 = Td(0, s2 >> 24) ^ Td(1, s1 >> 16) ^ Td(2, s0 >> 8) ^ Td(3, s3) ^ rk[2];
    const std::uint32_t t3 = Td(0, s3 >> 24) ^ Td(1, s2 >> 16) ^ Td(2, s1 >> 8) ^ Td(3, s0) ^ rk[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  rk += 4;
  auto last = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (InvS(a >> 24) << 24) | (InvS(b >> 16) << 16) | (InvS(c >> 8) << 8) | InvS(d);
  };
  Store(last(s0, s3, s2, s1) ^ rk[0], out);
  Store(last(s1, s0, s3, s2) ^ rk[1], out + 4);
  Store(last(s2, s1, s0, s3) ^ rk[2], out + 8);
  Store(last(s3, s2, s1, s0) ^ rk[3], out + 12);
}

void Aes::EncryptEcb(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const {
  // The count is in blocks of kBlockSize bytes, not in bytes; there is no padding, and zero blocks
  // write nothing.
  for (; blocks > 0; --blocks, in += kBlockSize, out += kBlockSize) EncryptBlock(in, out);
}

void Aes::DecryptEcb(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const {
  for (; blocks > 0; --blocks, in += kBlockSize, out += kBlockSize) DecryptBlock(in, out);
}

}  // namespace crypto

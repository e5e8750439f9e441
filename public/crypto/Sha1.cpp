/*
 * Runs the SHA-1 compression over whole 64-byte blocks in portable C++, picks between that and the
 * accelerated routine, and turns a digest into text. CompressSha1Portable keeps its working state
 * in five locals and a 16-word schedule; the step macros read and change these by name, so they
 * work only where w and blocks are in scope. No padding or length is added here: the compressor
 * takes complete blocks. Sha1Algo::Compress returns a function pointer that fits both routines, so
 * its callers need not know which one runs.
 */
#include "crypto/Sha1.h"

#include <bit>
#include <cstring>

#include "crypto/Hex.h"
#include "crypto/Sha1Compress.h"

namespace crypto {
namespace {

// Assembles the word byte by byte, so the result does not depend on the host's byte order and p
// needs no alignment. Bytes 01 02 03 04 give 0x01020304.
inline std::uint32_t LoadBigEndian(const std::uint8_t* p) {
  // Each byte is widened to unsigned 32 bits before the shift; a plain byte would promote to
  // signed int, and 0x80 or more shifted by 24 would run into the sign bit.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Takes the bit of c where b is 1 and the bit of d where b is 0, without needing a complement.
// With b=1100, c=1010, d=0110 the inner xor is 1100, the mask leaves 1100, and the result is 1010.
inline std::uint32_t CH(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return d ^ (b & (c ^ d));
}
inline std::uint32_t PARITY(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return b ^ c ^ d; }
// A result bit is set when at least two of the inputs have it: b=1100, c=1010, d=0110 gives 1000 |
// 0110 = 1110.
inline std::uint32_t MAJ(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return (b & c) | (d & (b | c));
}

// Message words live in a 16-word ring; word t >= 16 is formed in place just before its use.
#define W0(t) (w[t] = LoadBigEndian(blocks + 4 * (t)))
// Slot t & 15 still holds word t-16, the fourth input, until this assignment replaces it. For t=16
// it reads slots 13, 8, 2 and 0 and writes slot 0. Each word must therefore be formed exactly once
// and in rising order.
#define W(t) \
  (w[(t)&15] = std::rotl(w[((t)-3) & 15] ^ w[((t)-8) & 15] ^ w[((t)-14) & 15] ^ w[(t)&15], 1))
// The sum goes into e, which acts as the new a in the next step. It must come before b is rotated,
// because f needs the old b. The argument wt may appear only once in the body, since W(t) changes
// the ring each time it is evaluated.
#define SHA1_STEP(f, a, b, c, d, e, k, wt)                    \
  do {                                                        \
    (e) += std::rotl((a), 5) + f((b), (c), (d)) + (k) + (wt); \
    (b) = std::rotl((b), 30);                                 \
  } while (0)

}  // namespace

// The 80 steps written out, registers renamed instead of moved.
void CompressSha1Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) {
  // The locals carry the state from block to block and are written back only after the loop, so a
  // count of zero leaves state as it was.
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (; count > 0; --count, blocks += 64) {
    std::uint32_t w[16];
    const std::uint32_t a0 = a, b0 = b, c0 = c, d0 = d, e0 = e;
    // Each line passes the five names moved one place to the right, so the register just summed
    // into comes first in the next step. After five steps the names are back in their first order.
    SHA1_STEP(CH, a, b, c, d, e, 0x5a827999u, W0(0));
    SHA1_STEP(CH, e, a, b, c, d, 0x5a827999u, W0(1));
    SHA1_STEP(CH, d, e, a, b, c, 0x5a827999u, W0(2));
    SHA1_STEP(CH, c, d, e, a, b, 0x5a827999u, W0(3));
    SHA1_STEP(CH, b, c, d, e, a, 0x5a827999u, W0(4));
    SHA1_STEP(CH, a, b, c, d, e, 0x5a827999u, W0(5));
    SHA1_STEP(CH, e, a, b, c, d, 0x5a827999u, W0(6));
    SHA1_STEP(CH, d, e, a, b, c, 0x5a827999u, W0(7));
    SHA1_STEP(CH, c, d, e, a, b, 0x5a827999u, W0(8));
    SHA1_STEP(CH, b, c, d, e, a, 0x5a827999u, W0(9));
    SHA1_STEP(CH, a, b, c, d, e, 0x5a827999u, W0(10));
    SHA1_STEP(CH, e, a, b, c, d, 0x5a827999u, W0(11));
    SHA1_STEP(CH, d, e, a, b, c, 0x5a827999u, W0(12));
    SHA1_STEP(CH, c, d, e, a, b, 0x5a827999u, W0(13));
    SHA1_STEP(CH, b, c, d, e, a, 0x5a827999u, W0(14));
    SHA1_STEP(CH, a, b, c, d, e, 0x5a827999u, W0(15));
    // The block's own 16 words are used up here, so the words now come from the ring, while the
    // round function stays the same up to step 19.
    SHA1_STEP(CH, e, a, b, c, d, 0x5a827999u, W(16));
    SHA1_STEP(CH, d, e, a, b, c, 0x5a827999u, W(17));
    SHA1_STEP(CH, c, d, e, a, b, 0x5a827999u, W(18));
    SHA1_STEP(CH, b, c, d, e, a, 0x5a827999u, W(19));
    SHA1_STEP(PARITY, a, b, c, d, e, 0x6ed9eba1u, W(20));
    SHA1_STEP(PARITY, e, a, b, c, d, 0x6ed9eba1u, W(21));
    SHA1_STEP(PARITY, d, e, a, b, c, 0x6ed9eba1u, W(22));
    SHA1_STEP(PARITY, c, d, e, a, b, 0x6ed9eba1u, W(23));
    SHA1_STEP(PARITY, b, c, d, e, a, 0x6ed9eba1u, W(24));
    SHA1_STEP(PARITY, a, b, c, d, e, 0x6ed9eba1u, W(25));
    SHA1_STEP(PARITY, e, a, b, c, d, 0x6ed9eba1u, W(26));
    SHA1_STEP(PARITY, d, e, a, b, c, 0x6ed9eba1u, W(27));
    SHA1_STEP(PARITY, c, d, e, a, b, 0x6ed9eba1u, W(28));
    SHA1_STEP(PARITY, b, c, d, e, a, 0x6ed9eba1u, W(29));
    SHA1_STEP(PARITY, a, b, c, d, e, 0x6ed9eba1u, W(30));
    SHA1_STEP(PARITY, e, a, b, c, d, 0x6ed9eba1u, W(31));
    SHA1_STEP(PARITY, d, e, a, b, c, 0x6ed9eba1u, W(32));
    SHA1_STEP(PARITY, c, d, e, a, b, 0x6ed9eba1u, W(33));
    SHA1_STEP(PARITY, b, c, d, e, a, 0x6ed9eba1u, W(34));
    SHA1_STEP(PARITY, a, b, c, d, e, 0x6ed9eba1u, W(35));
    SHA1_STEP(PARITY, e, a, b, c, d, 0x6ed9eba1u, W(36));
    SHA1_STEP(PARITY, d, e, a, b, c, 0x6ed9eba1u, W(37));
    SHA1_STEP(PARITY, c, d, e, a, b, 0x6ed9eba1u, W(38));
    SHA1_STEP(PARITY, b, c, d, e, a, 0x6ed9eba1u, W(39));
    SHA1_STEP(MAJ, a, b, c, d, e, 0x8f1bbcdcu, W(40));
    SHA1_STEP(MAJ, e, a, b, c, d, 0x8f1bbcdcu, W(41));
    SHA1_STEP(MAJ, d, e, a, b, c, 0x8f1bbcdcu, W(42));
    SHA1_STEP(MAJ, c, d, e, a, b, 0x8f1bbcdcu, W(43));
    SHA1_STEP(MAJ, b, c, d, e, a, 0x8f1bbcdcu, W(44));
    SHA1_STEP(MAJ, a, b, c, d, e, 0x8f1bbcdcu, W(45));
    SHA1_STEP(MAJ, e, a, b, c, d, 0x8f1bbcdcu, W(46));
    SHA1_STEP(MAJ, d, e, a, b, c, 0x8f1bbcdcu, W(47));
    SHA1_STEP(MAJ, c, d, e, a, b, 0x8f1bbcdcu, W(48));
    SHA1_STEP(MAJ, b, c, d, e, a, 0x8f1bbcdcu, W(49));
    SHA1_STEP(MAJ, a, b, c, d, e, 0x8f1bbcdcu, W(50));
    SHA1_STEP(MAJ, e, a, b, c, d, 0x8f1bbcdcu, W(51));
    SHA1_STEP(MAJ, d, e, a, b, c, 0x8f1bbcdcu, W(52));
    SHA1_STEP(MAJ, c, d, e, a, b, 0x8f1bbcdcu, W(53));
    SHA1_STEP(MAJ, b, c, d, e, a, 0x8f1bbcdcu, W(54));
    SHA1_STEP(MAJ, a, b, c, d, e, 0x8f1bbcdcu, W(55));
    SHA1_STEP(MAJ, e, a, b, c, d, 0x8f1bbcdcu, W(56));
    SHA1_STEP(MAJ, d, e, a, b, c, 0x8f1bbcdcu, W(57));
    SHA1_STEP(MAJ, c, d, e, a, b, 0x8f1bbcdcu, W(58));
    SHA1_STEP(MAJ, b, c, d, e, a, 0x8f1bbcdcu, W(59));
    SHA1_STEP(PARITY, a, b, c, d, e, 0xca62c1d6u, W(60));
    SHA1_STEP(PARITY, e, a, b, c, d, 0xca62c1d6u, W(61));
    SHA1_STEP(PARITY, d, e, a, b, c, 0xca62c1d6u, W(62));
    SHA1_STEP(PARITY, c, d, e, a, b, 0xca62c1d6u, W(63));
    SHA1_STEP(PARITY, b, c, d, e, a, 0xca62c1d6u, W(64));
    SHA1_STEP(PARITY, a, b, c, d, e, 0xca62c1d6u, W(65));
    SHA1_STEP(PARITY, e, a, b, c, d, 0xca62c1d6u, W(66));
    SHA1_STEP(PARITY, d, e, a, b, c, 0xca62c1d6u, W(67));
    SHA1_STEP(PARITY, c, d, e, a, b, 0xca62c1d6u, W(68));
    SHA1_STEP(PARITY, b, c, d, e, a, 0xca62c1d6u, W(69));
    SHA1_STEP(PARITY, a, b, c, d, e, 0xca62c1d6u, W(70));
    SHA1_STEP(PARITY, e, a, b, c, d, 0xca62c1d6u, W(71));
    SHA1_STEP(PARITY, d, e, a, b, c, 0xca62c1d6u, W(72));
    SHA1_STEP(PARITY, c, d, e, a, b, 0xca62c1d6u, W(73));
    SHA1_STEP(PARITY, b, c, d, e, a, 0xca62c1d6u, W(74));
    SHA1_STEP(PARITY, a, b, c, d, e, 0xca62c1d6u, W(75));
    SHA1_STEP(PARITY, e, a, b, c, d, 0xca62c1d6u, W(76));
    SHA1_STEP(PARITY, d, e, a, b, c, 0xca62c1d6u, W(77));
    SHA1_STEP(PARITY, c, d, e, a, b, 0xca62c1d6u, W(78));
    SHA1_STEP(PARITY, b, c, d, e, a, 0xca62c1d6u, W(79));
    // 80 steps are a whole number of five-step turns, so each name is back in its own role and can
    // be added to its own saved value. The sums wrap modulo 2^32.
    a += a0;
    b += b0;
    c += c0;
    d += d0;
    e += e0;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
  state[4] = e;
}

#undef SHA1_STEP
#undef W
#undef W0

// Chosen once per process by what the processor offers.
CompressBlocks Sha1Algo::Compress() {
  // A local static is initialised once even when several threads make the first call together. The
  // accelerated routine is chosen only after its check has passed, which is its precondition.
  static const CompressBlocks compress =
      Sha1AccelAvailable() ? CompressSha1Accel : CompressSha1Portable;
  return compress;
}

std::string SHA1DigestToHex(const Sha1Digest& digest) {
  return ToHexUpper(digest.data(), digest.size());
}

}  // namespace crypto

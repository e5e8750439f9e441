/*
 * Compresses SHA-1 blocks with the x86 SHA instructions and tells whether the processor has them.
 * On x86, the check reads CPUID, and the compressor runs the 80 rounds as 20 groups of four, with
 * A to D packed in one vector and E in two that take turns. On other targets the check answers
 * false and the compressor does nothing.
 */
#include "crypto/Sha1Compress.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace crypto {

#if defined(__i386__) || defined(__x86_64__)

bool Sha1AccelAvailable() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // Leaf 7 holds the SHA bit, and its answer means nothing on a processor whose highest leaf is
  // lower.
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid_count(1, 0, eax, ebx, ecx, edx);
  const bool ssse3 = (ecx & (1u << 9)) != 0;
  const bool sse41 = (ecx & (1u << 19)) != 0;
  // This overwrites the registers, so the leaf 1 bits have to be taken out before it.
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  const bool sha = (ebx & (1u << 29)) != 0;
  return ssse3 && sse41 && sha;
}

// Four rounds per group g (0..19). The message schedule runs three groups ahead in the ring m[]:
// sha1msg1 starts the words of group g+3, the xor adds to those of group g+2 and sha1msg2
// completes those of group g+1. The two E registers alternate between groups.
#define SHA1_GROUP(g, eUse, eNext)                                                             \
  do {                                                                                         \
    if ((g) == 0) {                                                                            \
      (eUse) = _mm_add_epi32((eUse), m[0]);                                                    \
    } else {                                                                                   \
      (eUse) = _mm_sha1nexte_epu32((eUse), m[(g) % 4]);                                        \
    }                                                                                          \
    (eNext) = abcd;                                                                            \
    if ((g) >= 3 && (g) <= 18)                                                                 \
      m[((g) + 1) % 4] = _mm_sha1msg2_epu32(m[((g) + 1) % 4], m[(g) % 4]);                     \
    abcd = _mm_sha1rnds4_epu32(abcd, (eUse), (g) / 5);                                         \
    if ((g) >= 1 && (g) <= 16)                                                                 \
      m[((g) + 3) % 4] = _mm_sha1msg1_epu32(m[((g) + 3) % 4], m[(g) % 4]);                     \
    if ((g) >= 2 && (g) <= 17) m[((g) + 2) % 4] = _mm_xor_si128(m[((g) + 2) % 4], m[(g) % 4]); \
  } while (0)

__attribute__((target("sha,ssse3,sse4.1"))) void CompressSha1Accel(std::uint32_t* state,
                                                                   const std::uint8_t* blocks,
                                                                   std::size_t count) {
  // Reverses all 16 bytes, which makes the words big-endian and also puts the first word in the
  // top lane, where the SHA instructions expect it.
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  // 0x1b reverses the four lanes, so state[0] (A) lands in the top one.
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1b);
  // E sits in the top lane above zeros, so adding it to m[0] in group 0 changes only the first
  // word. The closing step of each block keeps those lanes zero.
  __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  __m128i e1 = _mm_setzero_si128();
  for (; count > 0; --count, blocks += 64) {
    const __m128i abcdSave = abcd;
    const __m128i eSave = e0;
    __m128i m[4];
    for (int i = 0; i < 4; ++i) {
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)),
                              byteSwap);
    }
    // The group number must be a literal, as g / 5 becomes the instruction's immediate operand:
    // groups 0-4 select function 0, groups 5-9 function 1. As an example of the schedule, groups
    // 1, 2 and 3 turn m[0] into words 16-19 for group 4.
    SHA1_GROUP(0, e0, e1);
    SHA1_GROUP(1, e1, e0);
    SHA1_GROUP(2, e0, e1);
    SHA1_GROUP(3, e1, e0);
    SHA1_GROUP(4, e0, e1);
    SHA1_GROUP(5, e1, e0);
    SHA1_GROUP(6, e0, e1);
    SHA1_GROUP(7, e1, e0);
    SHA1_GROUP(8, e0, e1);
    SHA1_GROUP(9, e1, e0);
    SHA1_GROUP(10, e0, e1);
    SHA1_GROUP(11, e1, e0);
    SHA1_GROUP(12, e0, e1);
    SHA1_GROUP(13, e1, e0);
    SHA1_GROUP(14, e0, e1);
    SHA1_GROUP(15, e1, e0);
    SHA1_GROUP(16, e0, e1);
    SHA1_GROUP(17, e1, e0);
    SHA1_GROUP(18, e0, e1);
    SHA1_GROUP(19, e1, e0);
    // Group 19 left the A to D from before its rounds in e0; this rotates that A by 30 to get the
    // final E and adds the saved E.
    e0 = _mm_sha1nexte_epu32(e0, eSave);
    abcd = _mm_add_epi32(abcd, abcdSave);
  }
  // Reversing the lanes a second time restores the memory order of state[0] to state[3].
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1b));
  state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}

#undef SHA1_GROUP

#else

bool Sha1AccelAvailable() { return false; }
// Sha1Algo::Compress names this function on every target, so a definition is needed here too.
void CompressSha1Accel(std::uint32_t*, const std::uint8_t*, std::size_t) {}

#endif

}  // namespace crypto

#pragma once
// The SHA-1 compression functions: portable code, and the processor's SHA instructions where the
// processor has them. Sha1Context picks one per process; both are visible for tests.
#include <cstddef>
#include <cstdint>

namespace crypto {

void CompressSha1Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);

bool Sha1AccelAvailable();
// Only to be called when Sha1AccelAvailable() is true.
void CompressSha1Accel(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);

}  // namespace crypto

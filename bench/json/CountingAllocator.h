#pragma once
// Bytes held through operator new in this program: now and the peak since the last reset.
#include <cstddef>

namespace bench_memory {
std::size_t Current();
std::size_t Peak();
void ResetPeak();  // peak := current
}  // namespace bench_memory

#pragma once
// Bytes taken through operator new in this program since counting was switched on: now and
// the peak since the last reset. Off, the operators touch no shared counter, so timed runs
// are not slowed in proportion to their number of allocations.
#include <cstddef>

namespace bench_memory {
std::size_t Current();
std::size_t Peak();
void ResetPeak();           // peak := current
void SetCounting(bool on);  // also starts the counts at 0
}  // namespace bench_memory

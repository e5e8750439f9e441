#pragma once
// Bytes held through operator new in this program while counting is on: now and the peak
// since the last reset. Off, the operators only add a header (no shared counters), so timed
// runs are not slowed in proportion to their number of allocations.
#include <cstddef>

namespace bench_memory {
std::size_t Current();
std::size_t Peak();
void ResetPeak();  // peak := current
void SetCounting(bool on);
}  // namespace bench_memory

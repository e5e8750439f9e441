// Replaces the global operator new/delete of the benchmark program with counting versions.
// A translation unit of its own, so no call site sees malloc/free behind the operators. Blocks
// carry no header: their size is the allocator's usable size, the same on new and delete.
#include "CountingAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <malloc.h>
#ifdef _WIN32
#define USABLE_SIZE _msize
#else
#define USABLE_SIZE malloc_usable_size
#endif

namespace {
// Signed: blocks made before counting began may be freed while it is on.
std::atomic<long long> gCurrent{0}, gPeak{0};
std::atomic<bool> gCounting{false};
}  // namespace

namespace bench_memory {
std::size_t Current() { return std::size_t(std::max(0LL, gCurrent.load())); }
std::size_t Peak() { return std::size_t(std::max(0LL, gPeak.load())); }
void ResetPeak() { gPeak.store(gCurrent.load()); }
void SetCounting(bool on) {
  gCurrent.store(0);
  gPeak.store(0);
  gCounting.store(on);
}
}  // namespace bench_memory

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  if (gCounting.load(std::memory_order_relaxed)) {
    const long long size = static_cast<long long>(USABLE_SIZE(p));
    const long long now = gCurrent.fetch_add(size) + size;
    long long peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
  }
  return p;
}

void operator delete(void* p) noexcept {
  if (!p) return;
  if (gCounting.load(std::memory_order_relaxed))
    gCurrent.fetch_sub(static_cast<long long>(USABLE_SIZE(p)));
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

// The array forms too: under Windows the runtime DLL's own operator new[] would not reach the
// replacement above, and arrays (texts, keys) would go uncounted.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

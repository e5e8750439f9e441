// Replaces the global operator new/delete of the benchmark program with counting versions.
// A translation unit of its own, so no call site sees malloc/free behind the operators.
#include "CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_current{0}, g_peak{0};
std::atomic<bool> g_counting{false};
constexpr std::size_t kHeader = 16;  // keeps the returned block aligned for any type
}  // namespace

namespace bench_memory {
std::size_t Current() { return g_current.load(); }
std::size_t Peak() { return g_peak.load(); }
void ResetPeak() { g_peak.store(g_current.load()); }
void SetCounting(bool on) { g_counting.store(on); }
}  // namespace bench_memory

void* operator new(std::size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  if (!g_counting.load(std::memory_order_relaxed)) {
    static_cast<std::size_t*>(p)[1] = 0;  // not counted: nothing to take back on delete
    return static_cast<char*>(p) + kHeader;
  }
  static_cast<std::size_t*>(p)[1] = 1;
  const std::size_t now = g_current.fetch_add(n) + n;
  std::size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {}
  return static_cast<char*>(p) + kHeader;
}

void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - kHeader;
  const std::size_t* header = reinterpret_cast<std::size_t*>(base);
  if (header[1]) g_current.fetch_sub(header[0]);
  std::free(base);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

// The pre-load window: which cacheable requests are answered from the cache at once and how the
// window moves, and how often arriving data may extend it; at the window's bounds and across the
// wrap of the tick count.
#include <gtest/gtest.h>

#include "cache/PreLoadWindow.h"

namespace {

TEST(PreLoadWindow, RequestsInsideTheWindowPreLoadAndMoveIt) {
  const struct {
    bool canPreLoad, disabled;
    std::uint32_t now, start;
    bool preLoads;
    std::uint32_t startAfter;
  } cases[] = {
      {true, false, 90000, 0, true, 0},            // the first page: always, the window stays
      {true, true, 90000, 89000, false, 89000},    // buffering off: never
      {false, false, 12499, 10000, true, 12499},   // inside: pre-loads and moves the window
      {false, false, 12500, 10000, false, 10000},  // the window is over
      {false, true, 10001, 10000, false, 10000},
      {false, false, 0x00000100, 0xFFFFFF00, true, 0x00000100},  // across the wrap
      {false, false, 9999, 10000, false, 10000},  // a start ahead of now is no window
  };
  for (const auto& c : cases) {
    std::uint32_t start = c.start;
    EXPECT_EQ(cache::TakePreLoad(c.canPreLoad, c.disabled, c.now, start), c.preLoads)
        << c.now << " " << c.start;
    EXPECT_EQ(start, c.startAfter) << c.now << " " << c.start;
  }
}

TEST(PreLoadWindow, DataNoticesGoAtMostEvery1300MsPerRequestAndProcess) {
  const struct {
    std::uint32_t now, lastOfRequest, lastInProcess;
    bool due;
  } cases[] = {
      {5000, 3700, 3700, true}, {5000, 3701, 1000, false},           {5000, 1000, 3701, false},
      {5000, 1000, 1000, true}, {500, 0xFFFFFC00, 0xFFFFFC00, true}, {500, 0xFFFFFC00, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cache::PreLoadNoticeDue(c.now, c.lastOfRequest, c.lastInProcess), c.due)
        << c.now << " " << c.lastOfRequest << " " << c.lastInProcess;
  }
}

}  // namespace

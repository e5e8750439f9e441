#pragma once
// The baseline of the Windows benchmarks: a bare event signal-and-wait round trip between two
// threads, in nanoseconds per round.
#include <windows.h>

#include <chrono>
#include <thread>

#include "Win/Handle.h"

namespace bench {

inline double EventRoundTripNs(int rounds) {
  using Clock = std::chrono::steady_clock;
  win::UniqueHandle ping(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  win::UniqueHandle pong(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  std::thread echo([&] {
    for (int i = 0; i < rounds; ++i) {
      WaitForSingleObject(ping.get(), INFINITE);
      SetEvent(pong.get());
    }
  });
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    SetEvent(ping.get());
    WaitForSingleObject(pong.get(), INFINITE);
  }
  auto ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  echo.join();
  return ns / rounds;
}

}  // namespace bench

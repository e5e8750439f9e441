#pragma once
// The baseline of the Windows benchmarks: a bare event signal-and-wait round trip between two
// threads, in nanoseconds per round.
#include <windows.h>

#include <chrono>
#include <thread>

#include "Win/Handle.h"

namespace bench {

// Makes `rounds` round trips (a signal and a wait on events each way between this thread and
// another); answers how many were answered (the check of a run) and, when asked, the
// nanoseconds the round trips took (without starting and joining the other thread).
inline int EventRoundTrips(int rounds, double* ns = nullptr) {
  using Clock = std::chrono::steady_clock;
  win::UniqueHandle ping(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  win::UniqueHandle pong(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  std::thread echo([&] {
    for (int i = 0; i < rounds; ++i) {
      WaitForSingleObject(ping.get(), INFINITE);
      SetEvent(pong.get());
    }
  });
  int answered = 0;
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    SetEvent(ping.get());
    if (WaitForSingleObject(pong.get(), INFINITE) == WAIT_OBJECT_0) ++answered;
  }
  if (ns) *ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  echo.join();
  return answered;
}

inline double EventRoundTripNs(int rounds) {
  double ns = 0;
  EventRoundTrips(rounds, &ns);
  return ns / rounds;
}

}  // namespace bench

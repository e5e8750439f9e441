#pragma once
// The baseline of the Windows benchmarks: an event signal-and-wait round trip between two
// threads, bare or with work of the answering thread in each round.
#include <windows.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Win/Handle.h"

namespace bench {

// What the answering thread does in each round beside answering: before it signals the answer
// and after (while the asking thread already goes on). Empty: a bare round trip.
struct EchoWork {
  std::function<void(int round)> before, after;
};

// Makes `rounds` round trips (a signal and a wait on events each way between this thread and
// another); answers how many were answered (the check of a run) and, when asked, the
// nanoseconds the round trips took (without starting and joining the other thread).
inline int EventRoundTrips(int rounds, double* ns = nullptr, const EchoWork& work = {}) {
  using Clock = std::chrono::steady_clock;
  win::UniqueHandle ping(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  win::UniqueHandle pong(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  std::thread echo([&] {
    for (int i = 0; i < rounds; ++i) {
      WaitForSingleObject(ping.get(), INFINITE);
      if (work.before) work.before(i);
      SetEvent(pong.get());
      if (work.after) work.after(i);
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

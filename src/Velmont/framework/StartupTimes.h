#pragma once
// The start-up times of the process (milliseconds of GetTickCount): taken at entry, to the
// first document-complete event, to the moment before the message loop. 0 until set. Written on
// the main thread, read by actions on any thread.
#include <windows.h>

#include <atomic>

namespace velmont::framework {

struct TStartupTimes {
  std::atomic<DWORD> StartTick{0};
  std::atomic<DWORD> LoadTime{0};
  std::atomic<DWORD> InitTime{0};
  // now - StartTick.
  DWORD Elapsed() const { return ::GetTickCount() - StartTick.load(); }
};

TStartupTimes& StartupTimes();

}  // namespace velmont::framework

#pragma once
// The one place that wires the framework library's layers together: the frame object's engine
// and windows, the windows' services. Nothing of it runs while the system loader holds its lock:
// every export wires the library on its first call (through GuardedExport), so named kernel
// objects, threads and windows are made on the host's own thread, never inside DllMain.
#include "Win/BoundaryGuard.h"

namespace corvane {

// Wires the library once per process; later calls return at once. Any thread.
void WireLibrary();

// The body of an export: wires the library, runs body() and answers `failed` for any exception
// (logged), so that nothing unwinds into the host.
template <typename T, typename F>
T GuardedExport(const char* name, T failed, F&& body) noexcept {
  return win::Guarded(name, failed, [&] {
    WireLibrary();
    return body();
  });
}

template <typename F>
void GuardedExportVoid(const char* name, F&& body) noexcept {
  win::GuardedVoid(name, [&] {
    WireLibrary();
    body();
  });
}

}  // namespace corvane

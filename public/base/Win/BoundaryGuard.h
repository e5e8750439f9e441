#pragma once
// The one guard at every place where code outside this module calls in: exported functions,
// window procedures, timer and thread entries, engine and plug-in callbacks. A C++ exception
// that unwinds into foreign frames (the system's message dispatch, another module built with
// another runtime, a thread start routine) ends the process or corrupts the caller's state; the
// guard stops it, logs it and answers the boundary's failure value instead.
//
// Where a boundary lets one kind of error reach its caller on purpose, use GuardedLettingThrough
// and say why at the call.
#include <string>
#include <utility>

namespace win {

// Receives one line per stopped exception. Defaults to the module's day log. Any thread.
using BoundaryLogSink = void (*)(const std::string& line);
void SetBoundaryLogSink(BoundaryLogSink sink);

// Logs "<where>: <what>" for the exception being handled ("unknown exception" for one that is not
// a std::exception). A `where` that ends with a colon (':' or the full-width '：') is the whole
// prefix of the line: "Error:" gives "Error:<what>". `where` is source text (UTF-8); it is logged
// in the system code page. Only inside a catch block.
void ReportBoundaryException(const char* where) noexcept;
// Logs one line (source text, UTF-8) of a failure stopped elsewhere, such as a fault of outside
// code (GuardedCall.h).
void ReportBoundaryLine(const std::string& line) noexcept;

// Runs body(); on any exception logs it and returns `failed`.
template <typename T, typename F>
T Guarded(const char* where, T failed, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (...) {
    ReportBoundaryException(where);
  }
  return failed;
}

// For bodies without a result: true when body() returned, false when it threw.
template <typename F>
bool GuardedVoid(const char* where, F&& body) noexcept {
  try {
    std::forward<F>(body)();
    return true;
  } catch (...) {
    ReportBoundaryException(where);
  }
  return false;
}

// Like Guarded, but an exception of type E is logged and passed on to the caller.
template <typename E, typename T, typename F>
T GuardedLettingThrough(const char* where, T failed, F&& body) {
  try {
    return std::forward<F>(body)();
  } catch (const E&) {
    ReportBoundaryException(where);
    throw;
  } catch (...) {
    ReportBoundaryException(where);
  }
  return failed;
}

}  // namespace win

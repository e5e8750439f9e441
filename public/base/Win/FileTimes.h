#pragma once
// FILETIME values (100-ns ticks since 1601-01-01) as numbers and as milliseconds since
// 1970-01-01.
#include <windows.h>

#include <cstdint>

namespace win {

// 100-ns ticks from 1601-01-01 to 1970-01-01.
inline constexpr ULONGLONG kUnixEpochTicks = 116444736000000000ull;

inline ULONGLONG FileTimeTicks(const FILETIME& time) {
  return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
inline FILETIME FileTimeOfTicks(ULONGLONG ticks) {
  return {DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
}

// Milliseconds since 1970-01-01 of the same clock (UTC for a UTC time, local for a local one).
inline std::int64_t UnixMillis(const FILETIME& time) {
  return (std::int64_t(FileTimeTicks(time)) - std::int64_t(kUnixEpochTicks)) / 10000;
}

// The local time now, in milliseconds since 1970-01-01 local time.
inline std::int64_t LocalUnixMillisNow() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  FILETIME asFileTime{};
  ::SystemTimeToFileTime(&now, &asFileTime);
  return UnixMillis(asFileTime);
}

}  // namespace win

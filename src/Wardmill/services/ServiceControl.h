#pragma once
// The Windows service control manager of the local machine: state, start, stop, create. Every
// routine opens the handles it needs and closes them before it returns.
#include <windows.h>

#include <string>

namespace wardmill {

// States GetServiceState adds to the manager's own (1 stopped ... 7 paused).
inline constexpr int kScmUnavailable = 11;
inline constexpr int kServiceUnavailable = 12;
inline constexpr int kStatusUnreadable = 13;

// A service that stays "stop pending" longer than this is given up: the daemon must end its
// pass even when a service never stops.
inline constexpr DWORD kStopWaitLimitMs = 30000;

int GetServiceState(const std::wstring& name);
bool IsServiceRunning(const std::wstring& name);
// True when the start succeeded or the service is already running.
bool StartWinService(const std::wstring& name);
// Sends the stop control and waits while the service is stopping, at most `limitMs`; true when
// the service ended stopped.
bool StopWinService(const std::wstring& name, DWORD limitMs = kStopWaitLimitMs);
bool ServiceExists(const std::wstring& name);
// An own-process service that may interact with the desktop, running as LocalSystem, with the
// description stored under the service's registry key.
bool CreateWinService(const std::wstring& name, const std::wstring& program,
                      const std::wstring& displayName, DWORD startType,
                      const std::wstring& description);

}  // namespace wardmill

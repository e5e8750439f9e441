#pragma once
// Finding and ending the processes of a program file, the debug privilege and file versions.
#include <windows.h>

#include <string>

namespace wardmill {

// Exit code given to every process the daemon ends, so that nobody reads a killed process as
// still running (STILL_ACTIVE, 259, is what a running process's "current exit code" is).
inline constexpr UINT kKilledExitCode = 1;

bool EnableDebugPrivilege();
// The first process whose program file is `path` (case ignored).
bool FindProcessByPath(const std::wstring& path, DWORD& processId);
// Ends the process with kKilledExitCode and waits up to `milliseconds` for it to end: 0 when it
// ended in time, otherwise the system's error code (WAIT_TIMEOUT when it did not end).
DWORD EndProcessAndWait(DWORD processId, DWORD milliseconds);

struct KillLimits {
  // A process that does not end within this time is a failure, not a reason to wait more.
  DWORD waitMs = 5000;
  // A program that keeps coming back (a watchdog restarts it) is given up after this many
  // ends instead of being ended forever.
  int rounds = 20;
  // Pause after each end before looking again.
  DWORD pauseMs = 200;
};

struct KillResult {
  bool ok = true;
  std::wstring error;
};
// Ends every process of the program file; only a path ending in ".exe" is acted on.
KillResult KillAllProcessByFile(const std::wstring& path, const KillLimits& limits = {});

// "V1.2.3.4" from the file's fixed version; "0.0.0.0" when the file has none (or is missing).
std::wstring FileVersionText(const std::wstring& path);

}  // namespace wardmill

/*
 * Ends the processes of a program file and reads file versions. KillAllProcessByFile repeats a
 * cycle of looking up the path, ending the process found and pausing, until the lookup finds
 * nothing or a step fails. Failures come back as a system error code or as text in the result, not
 * as exceptions of the standard kind.
 */
#include "util/Processes.h"

#include <vector>

#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "Win/ProcessInfo.h"
#include "util/DaemonLog.h"
#include "util/Folders.h"

namespace wardmill {

bool EnableDebugPrivilege() {
  win::UniqueHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                          token.put())) {
    return false;
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  if (!::LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid)) {
    return false;
  }
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, sizeof privileges, nullptr, nullptr);
  // AdjustTokenPrivileges also returns success when the account does not hold the privilege; the
  // last error alone tells that case apart.
  return ::GetLastError() == ERROR_SUCCESS;
}

bool FindProcessByPath(const std::wstring& path, DWORD& processId) {
  return win::FindProcessByExePath(path, processId);
}

DWORD EndProcessAndWait(DWORD processId, DWORD milliseconds) {
  // SYNCHRONIZE is needed for the wait below, because the right to terminate does not include it.
  win::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
  if (!process) return ::GetLastError();
  if (!::TerminateProcess(process.get(), kKilledExitCode)) return ::GetLastError();
  // TerminateProcess merely starts the ending, so the file may stay in use until the handle is
  // signalled.
  const DWORD wait = ::WaitForSingleObject(process.get(), milliseconds);
  if (wait == WAIT_OBJECT_0) return 0;
  return wait == WAIT_TIMEOUT ? DWORD(WAIT_TIMEOUT) : ::GetLastError();
}

KillResult KillAllProcessByFile(const std::wstring& path, const KillLimits& limits) {
  try {
    const size_t dot = path.find_last_of(L'.');
    // The extension is compared without regard to case; a path of another kind returns the default
    // result, which is ok, with nothing ended.
    if (dot == std::wstring::npos || !win::WideEqualsNoCase(path.substr(dot), L".exe")) return {};
    DWORD processId = 0;
    for (int round = 0; FindProcessByPath(path, processId); ++round) {
      // With 20 rounds, rounds 0 to 19 each end a process; if a twenty-first lookup still finds
      // one, it is left running and reported as WAIT_TIMEOUT.
      const DWORD code =
          round < limits.rounds ? EndProcessAndWait(processId, limits.waitMs) : DWORD(WAIT_TIMEOUT);
      if (code != 0) {
        return {false,
                Fmt(L"KillAllProcessbyFile [%s] GetLastErr %d ", {path, std::to_wstring(code)})};
      }
      ::Sleep(limits.pauseMs);
    }
    return {};
  } catch (const std::exception& e) {
    return {false, Fmt(L"KillAllProcessByFileName Fail. [Path:%s,Err :%s]",
                       {path, win::AnsiToWide(e.what())})};
  }
}

std::wstring FileVersionText(const std::wstring& path) {
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
  // This text has no leading "V", so NormalizeVersion turns it into "" and IsNewer ranks it
  // lowest.
  if (size == 0) return L"0.0.0.0";
  std::vector<unsigned char> data(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
      !::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
      length < sizeof *info) {
    return L"0.0.0.0";
  }
  return L"V" + std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." +
         std::to_wstring(LOWORD(info->dwFileVersionMS)) + L"." +
         std::to_wstring(HIWORD(info->dwFileVersionLS)) + L"." +
         std::to_wstring(LOWORD(info->dwFileVersionLS));
}

}  // namespace wardmill

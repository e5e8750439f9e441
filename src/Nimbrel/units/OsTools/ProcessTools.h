#pragma once
// Starting programs (optionally elevated) and waiting for them, finding and ending processes
// by program path, and the administrator-rights guess for a program. Callable from any thread.
#include <windows.h>

#include <string>

#include "Win/Handle.h"

namespace nimbrel::ostools {

// Starts `file` with `parameters` in the folder of the file (when it exists) with the "runas"
// verb when `asAdministrator`; the started process's handle, empty when nothing was started.
win::UniqueHandle ShellExecuteFile(const std::wstring& file, const std::wstring& parameters,
                                   int showMode, bool asAdministrator);
// ShellExecuteFile, then waits without limit for the process to end; true when it was started.
bool ExecAndWaitFile(const std::wstring& file, const std::wstring& parameters, int showMode,
                     bool asAdministrator);

// Full path of the process's first module; "" when the process cannot be opened.
std::string GetProcessExePath(DWORD processId);
// The first process whose program is `path` (compared without regard to case).
bool FindProcessByPath(const std::string& path, DWORD& processId);
bool FindProcessByPath(const std::wstring& path, DWORD& processId);
// Enables or disables a privilege in the token; true when the system reports no error.
bool SetTokenPrivilege(HANDLE token, const std::string& privilege, bool enable);
// Ends the first process of that program with exit code 0; true when it was ended.
bool KillProcessByPath(const std::string& path);
bool KillProcessByPath(const std::wstring& path);

// Whether the program probably asks for administrator rights: its file name holds "Setup",
// "Install" or "Update", a "<program>.manifest" lies beside it, or its embedded manifest
// requests level="requireAdministrator".
bool NeedsAdminRights(const std::string& programPath);
bool NeedsAdminRights(const std::wstring& programPath);

}  // namespace nimbrel::ostools

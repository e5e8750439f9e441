#pragma once
// Facts about processes and the system, and the process's own immediate end.
#include <windows.h>

#include <string>

namespace win {

// Full path of the process's first module (at most 260 characters); "" when the process
// cannot be opened for query-information and memory reading.
std::wstring ProcessIdToExePath(DWORD processId);
// The first running process whose program file is `path` (compared without regard to case):
// processes whose program has that file name are asked for their full path.
bool FindProcessByExePath(const std::wstring& path, DWORD& processId);
// Display name of the system's default language.
std::wstring GetUILanguageName();
// Ends this process at once with exit code -1: no clean-up and no module finalisation runs.
bool TerminateSelf();

}  // namespace win

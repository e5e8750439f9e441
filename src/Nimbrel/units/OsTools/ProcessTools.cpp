/*
 * Starts programs through the shell, finds and ends a process by its program path, and guesses
 * whether a program wants elevation. The std::string overloads widen their text and hand over to
 * the std::wstring ones, which hold the logic. ExecAndWaitFile builds on ShellExecuteFile, and
 * KillProcessByPath on SetTokenPrivilege and FindProcessByPath. No state is kept between calls,
 * and handles are held in owning wrappers.
 */
#include "ProcessTools.h"

#include <shellapi.h>

#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/ProcessInfo.h"

namespace nimbrel::ostools {

win::UniqueHandle ShellExecuteFile(const std::wstring& file, const std::wstring& parameters,
                                   int showMode, bool asAdministrator) {
  const size_t slash = file.find_last_of(L"\\/");
  // "C:\Tools\a.exe" gives the folder "C:\Tools". A bare "a.exe" gives none, and the null
  // directory below then leaves the program in the caller's current folder.
  std::wstring folder = slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
  if (!folder.empty() && !win::FolderExists(folder)) folder.clear();

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // SEE_MASK_NOCLOSEPROCESS makes the shell hand back hProcess, which the caller must close;
  // without it ExecAndWaitFile would have nothing to wait on. The other flag keeps the shell's
  // error boxes away.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = asAdministrator ? L"runas" : nullptr;
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = showMode;
  if (!::ShellExecuteExW(&info)) return {};
  return win::UniqueHandle(info.hProcess);
}

bool ExecAndWaitFile(const std::wstring& file, const std::wstring& parameters, int showMode,
                     bool asAdministrator) {
  // Any handle is a started process; small handle values are as valid as large ones.
  const win::UniqueHandle process = ShellExecuteFile(file, parameters, showMode, asAdministrator);
  if (!process) return false;
  ::WaitForSingleObject(process.get(), INFINITE);
  return true;
}

std::string GetProcessExePath(DWORD processId) {
  return win::WideToAnsi(win::ProcessIdToExePath(processId));
}

bool FindProcessByPath(const std::string& path, DWORD& processId) {
  return FindProcessByPath(win::AnsiToWide(path), processId);
}

bool FindProcessByPath(const std::wstring& widePath, DWORD& processId) {
  return win::FindProcessByExePath(widePath, processId);
}

bool SetTokenPrivilege(HANDLE token, const std::string& privilege, bool enable) {
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  if (!::LookupPrivilegeValueA(nullptr, privilege.c_str(), &privileges.Privileges[0].Luid)) {
    return false;
  }
  privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  ::AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr);
  // AdjustTokenPrivileges also returns success when the token lacks the privilege; the last error
  // is then ERROR_NOT_ALL_ASSIGNED, so it is the real test. No other call may come between the
  // two.
  return ::GetLastError() == ERROR_SUCCESS;
}

bool KillProcessByPath(const std::string& path) { return KillProcessByPath(win::AnsiToWide(path)); }

bool KillProcessByPath(const std::wstring& path) {
  // The debug privilege lets OpenProcess reach processes of other accounts. It is optional:
  // without it, processes the user may end anyway can still be ended.
  win::UniqueHandle token;
  if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                         token.put())) {
    SetTokenPrivilege(token.get(), "SeDebugPrivilege", true);
  }
  DWORD processId = 0;
  if (!FindProcessByPath(path, processId)) return false;
  win::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
  return process && ::TerminateProcess(process.get(), 0);
}

bool NeedsAdminRights(const std::string& programPath) {
  return NeedsAdminRights(win::AnsiToWide(programPath));
}

bool NeedsAdminRights(const std::wstring& widePath) {
  const std::wstring fileName = text::FileNameOf(widePath);
  // The search minds case: "MySetup.exe" matches, while "mysetup.exe" goes on to the manifest
  // checks.
  for (const wchar_t* word : {L"Setup", L"Install", L"Update"}) {
    if (fileName.find(word) != std::wstring::npos) return true;
  }
  if (win::FileExists(widePath + L".manifest")) return true;

  // Mapped as data, so none of the program's code runs and its processor type does not matter.
  win::UniqueModule module(::LoadLibraryExW(
      widePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!module) return false;
  HRSRC resource = ::FindResourceW(module.get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
  if (!resource) return false;
  HGLOBAL loaded = ::LoadResource(module.get(), resource);
  const char* text = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  if (!text) return false;
  // Resource text need not end with a zero, so its length has to come from SizeofResource.
  const std::string_view manifest(text, ::SizeofResource(module.get(), resource));
  return manifest.find("level=\"requireAdministrator\"") != std::string_view::npos;
}

}  // namespace nimbrel::ostools

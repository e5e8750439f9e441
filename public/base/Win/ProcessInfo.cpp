/*
 * Looks up processes by id or program path through handles closed on return, names the system's
 * language, and can end its own process.
 */
#include "Win/ProcessInfo.h"

#include <psapi.h>
#include <tlhelp32.h>

#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/Handle.h"

namespace win {

std::wstring ProcessIdToExePath(DWORD processId) {
  win::UniqueHandle process(
      ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  if (!process) return {};
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameExW(process.get(), nullptr, path, MAX_PATH);
  return std::wstring(path, n);
}

bool FindProcessByExePath(const std::wstring& path, DWORD& processId) {
  processId = 0;
  const std::wstring fileName = text::FileNameOf(path);
  // A snapshot handle is invalid as INVALID_HANDLE_VALUE, like a file handle.
  win::UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    // The file name is compared first so that only likely processes are opened.
    if (!win::WideEqualsNoCase(text::FileNameOf(entry.szExeFile), fileName)) continue;
    // A process that cannot be opened yields an empty path, so the search goes on to others with
    // the same file name.
    if (win::WideEqualsNoCase(ProcessIdToExePath(entry.th32ProcessID), path)) {
      processId = entry.th32ProcessID;
      return true;
    }
  }
  return false;
}

std::wstring GetUILanguageName() {
  wchar_t name[200] = {};
  const DWORD n = ::VerLanguageNameW(::GetSystemDefaultLangID(), name, 200);
  // When the name does not fit, n is the length needed, so it is capped at the 199 characters the
  // buffer holds beside its null.
  return std::wstring(name, n < 200 ? n : 199);
}

bool TerminateSelf() { return ::TerminateProcess(::GetCurrentProcess(), DWORD(-1)) != FALSE; }

}  // namespace win

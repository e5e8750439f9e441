#include "Win/ProcessInfo.h"

#include <psapi.h>

#include "Win/Handle.h"

std::wstring ProcessIdToExePath(DWORD processId) {
  win::UniqueHandle process(
      ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  if (!process) return {};
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameExW(process.get(), nullptr, path, MAX_PATH);
  return std::wstring(path, n);
}

std::wstring GetUILanguageName() {
  wchar_t name[200] = {};
  const DWORD n = ::VerLanguageNameW(::GetSystemDefaultLangID(), name, 200);
  return std::wstring(name, n < 200 ? n : 199);
}

bool TerminateSelf() { return ::TerminateProcess(::GetCurrentProcess(), DWORD(-1)) != FALSE; }

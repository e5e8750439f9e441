#pragma once
// The call journal every fake module and program writes: one UTF-8 line per call, appended to
// the file named by the environment variable CORVANE_FAKE_JOURNAL, else to "<module>.journal.txt"
// beside the module. Writers of several processes are serialised by a named mutex.
#include <windows.h>

#include <string>

namespace fakes {

inline std::wstring JournalPath(HMODULE module, const wchar_t* name) {
  wchar_t buf[32768];
  DWORD n = ::GetEnvironmentVariableW(L"CORVANE_FAKE_JOURNAL", buf, 32768);
  if (n > 0 && n < 32768) return std::wstring(buf, n);
  n = ::GetModuleFileNameW(module, buf, 32768);
  std::wstring path(buf, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name + L".journal.txt";
}

inline void WriteJournal(const std::wstring& path, const std::wstring& line) {
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0,
                                          nullptr, nullptr);
  std::string utf8(bytes, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), utf8.data(), bytes, nullptr,
                        nullptr);
  utf8 += "\r\n";
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, L"CorvaneFakeJournal");
  if (mutex) ::WaitForSingleObject(mutex, 10000);
  HANDLE f = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    ::WriteFile(f, utf8.data(), DWORD(utf8.size()), &written, nullptr);
    ::CloseHandle(f);
  }
  if (mutex) {
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
  }
}

}  // namespace fakes

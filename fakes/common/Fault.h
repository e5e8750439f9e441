#pragma once
// The doubles' switch for a broken outside module: when the file "<module base name>.faults.txt"
// beside the double names an entry point or method (one name a line), that call writes to
// address 0 before it does anything else (an access violation, which no C++ catch of the caller
// sees). Read at every call, so a test can switch it on and off. Any thread.
#include <windows.h>

#include <cstdint>
#include <string>

namespace fakes {

inline void FaultWhenScripted(HMODULE module, const wchar_t* entry) {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring file(path, n);
  const std::size_t dot = file.find_last_of(L'.');
  if (dot != std::wstring::npos) file.erase(dot);
  file += L".faults.txt";
  HANDLE f = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  char buffer[4096];
  DWORD read = 0;
  const BOOL ok = ::ReadFile(f, buffer, sizeof buffer, &read, nullptr);
  ::CloseHandle(f);
  if (!ok) return;
  const std::string names(buffer, read);
  std::string wanted;
  for (const wchar_t* c = entry; *c; ++c) wanted += static_cast<char>(*c);
  for (std::size_t start = 0; start < names.size();) {
    std::size_t end = names.find_first_of("\r\n", start);
    if (end == std::string::npos) end = names.size();
    if (names.compare(start, end - start, wanted) == 0) {
      volatile std::uintptr_t zero = 0;  // read at run time: the compiler cannot drop the write
      *reinterpret_cast<volatile int*>(zero) = 1;
    }
    start = end + 1;
  }
}

}  // namespace fakes

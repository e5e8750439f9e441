// A small program that the tests start: "write <file>" creates the file and ends;
// "wait" blocks until it is ended from outside (at most a minute); "exit <code>" ends with it.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && std::wcscmp(argv[1], L"write") == 0) {
    HANDLE file = ::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    DWORD n = 0;
    ::WriteFile(file, "done", 4, &n, nullptr);
    ::CloseHandle(file);
    return 0;
  }
  if (argc >= 2 && std::wcscmp(argv[1], L"wait") == 0) {
    ::WaitForSingleObject(::GetCurrentProcess(), 60000);
    return 3;
  }
  if (argc >= 3 && std::wcscmp(argv[1], L"exit") == 0) return std::wcstol(argv[2], nullptr, 10);
  return 1;
}

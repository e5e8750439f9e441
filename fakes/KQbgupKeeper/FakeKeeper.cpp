// Test double of "KQbgupKeeper.dll": both entry points answer true and append one line to
// "<library path>.journal" ("Register <exe>|<pid>", "Unregister <exe>", ANSI text).
#include <windows.h>

#include <string>

namespace {

HMODULE g_module = nullptr;

void Journal(const std::string& line) {
  char path[MAX_PATH * 2] = {};
  ::GetModuleFileNameA(g_module, path, sizeof path);
  HANDLE f = ::CreateFileA((std::string(path) + ".journal").c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\r\n";
  DWORD n = 0;
  ::WriteFile(f, text.data(), DWORD(text.size()), &n, nullptr);
  ::CloseHandle(f);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}

extern "C" unsigned char __stdcall RegisterTamberkbgupIntf(const char* exePath, const char* pid) {
  Journal(std::string("Register ") + (exePath ? exePath : "") + "|" + (pid ? pid : ""));
  return 1;
}

extern "C" unsigned char __stdcall UnregisterTamberkbgupIntf(const char* exePath) {
  Journal(std::string("Unregister ") + (exePath ? exePath : ""));
  return 1;
}

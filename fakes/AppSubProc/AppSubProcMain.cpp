// Stand-in of the engine's sub-process program "AppSubProc.exe": as the real one must, it loads
// the framework library beside itself and runs its engine start-up, in which the engine does
// the sub-process work (the render side with the page objects). Journal: "start <pid>" and
// "end <pid> <result>".
#include <windows.h>

#include "common/Journal.h"

using InitWebCoreFn = BYTE(__stdcall*)(HWND, BYTE, HINSTANCE, const char*);

int main() {
  const std::wstring journal = fakes::JournalPath(nullptr, L"AppSubProc");
  const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
  fakes::WriteJournal(journal, L"start " + pid);
  wchar_t exe[MAX_PATH];
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring dll(exe);
  dll = dll.substr(0, dll.find_last_of(L'\\') + 1) + L"Corvane.dll";
  HMODULE corvane = ::LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!corvane) {
    fakes::WriteJournal(journal, L"no library " + pid);
    return 2;
  }
  auto init = reinterpret_cast<InitWebCoreFn>(
      reinterpret_cast<void*>(::GetProcAddress(corvane, "InitWebCore")));
  const BYTE result = init ? init(nullptr, 0, ::GetModuleHandleW(nullptr), "") : 2;
  fakes::WriteJournal(journal, L"end " + pid + L" " + std::to_wstring(result));
  // The library stays loaded: the process ends here.
  ::ExitProcess(0);
}

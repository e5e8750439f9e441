// Stand-in of the outside web-login module: when it loads it registers the global class
// "tamberk.kqweblogin.class" whose window-procedure field carries its function table; clients
// attach and detach through the table and reach its service object, whose slot 23 takes the
// offline login page. Journal: "load", "attach", "detach", "offline <url>", "unload".
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "common/Journal.h"

namespace {

HMODULE g_self = nullptr;
std::wstring Journal() { return fakes::JournalPath(g_self, L"KQWebLogin"); }

// The service object: IUnknown and a table of 24 stdcall slots.
struct Service;
using Slot = void*;
HRESULT __stdcall QueryInterface(Service*, REFIID, void** out) {
  *out = nullptr;
  return E_NOINTERFACE;
}
ULONG __stdcall AddRef(Service*) { return 1; }
ULONG __stdcall Release(Service*) { return 1; }
void __stdcall Unused(Service*) {}
void __stdcall SetOfflinePage(Service*, BSTR url) {
  fakes::WriteJournal(Journal(), L"offline " + std::wstring(url ? url : L""));
}
Slot g_serviceTable[24];
struct Service {
  Slot* vtable = g_serviceTable;
} g_service;
Service* g_serviceVar = &g_service;

void __attribute__((regparm(2))) AttachClient(void** tableVar, HINSTANCE) {
  fakes::WriteJournal(Journal(), *tableVar ? L"attach" : L"attach without table");
}
void __attribute__((regparm(2))) DetachClient(void**, HINSTANCE) {
  fakes::WriteJournal(Journal(), L"detach");
}
Service** __attribute__((regparm(1))) ServiceVariable(void*) { return &g_serviceVar; }
void* g_serviceRoutine = reinterpret_cast<void*>(&ServiceVariable);

void* g_table[8] = {};

constexpr char kClass[] = "tamberk.kqweblogin.class";

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_self = instance;
    g_serviceTable[0] = reinterpret_cast<void*>(&QueryInterface);
    g_serviceTable[1] = reinterpret_cast<void*>(&AddRef);
    g_serviceTable[2] = reinterpret_cast<void*>(&Release);
    for (int i = 3; i < 23; ++i) g_serviceTable[i] = reinterpret_cast<void*>(&Unused);
    g_serviceTable[23] = reinterpret_cast<void*>(&SetOfflinePage);
    g_table[2] = reinterpret_cast<void*>(&AttachClient);
    g_table[3] = reinterpret_cast<void*>(&DetachClient);
    g_table[5] = &g_serviceRoutine;
    // Only the unregistered variant skips the class (a library that binds nothing).
    wchar_t mode[16] = {};
    ::GetEnvironmentVariableW(L"CORVANE_FAKE_WEBLOGIN_NOCLASS", mode, 16);
    if (mode[0] != L'1') {
      WNDCLASSA wc{};
      wc.style = CS_GLOBALCLASS;
      wc.lpfnWndProc = reinterpret_cast<WNDPROC>(static_cast<void*>(g_table));
      wc.hInstance = instance;
      wc.lpszClassName = kClass;
      ::RegisterClassA(&wc);
    }
    fakes::WriteJournal(Journal(), L"load");
  } else if (reason == DLL_PROCESS_DETACH) {
    ::UnregisterClassA(kClass, instance);
    fakes::WriteJournal(Journal(), L"unload");
  }
  return TRUE;
}

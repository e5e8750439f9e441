/*
 * Attaches this module to a function table that an outside DLL publishes through a window class,
 * and reaches the DLL's service object through that table. Loading first looks for a table already
 * published in the process and loads the file only when there is none. gTable holds the attached
 * table; gLibrary is filled only in the second case and so decides whether unloading has anything
 * to do. The service is looked up afresh on each request.
 */
#include "Binders/KQWebLoginIntf.h"

#include <windows.h>
#include <oleauto.h>

#include <stdexcept>

#include "Binders/PublishedModule.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/GuardedCall.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"

namespace binders {
namespace {

// Entries of the module's function table as this binder uses them. The module's routines take
// their first arguments in registers (EAX, EDX).
using AttachFn = void(__attribute__((regparm(2))) *)(void** tableVar, HINSTANCE client);
using Service = kqweblogin::IKQWebLoginService;
using ServiceVarFn = Service**(__attribute__((regparm(1))) *)(void* table);
constexpr int kAttachEntry = 2;
constexpr int kDetachEntry = 3;
constexpr int kServiceEntry = 5;

void* gTable = nullptr;
win::UniqueModule gLibrary;  // only when this binder loaded the file itself

// The function's own address lies in whichever module links this binder, so the handle is that
// module's and not necessarily the program's.
HINSTANCE OwnInstance() {
  return win::ModuleOfAddress(reinterpret_cast<const void*>(&OwnInstance));
}

void Debug(const std::wstring& text) { ::OutputDebugStringW(text.c_str()); }

void* ClassTable() { return PublishedTable(kqweblogin::kClassName, OwnInstance()); }

// The table is a plain array of pointers: in a 32-bit process entry 5 lies at byte offset 20. The
// index is not checked.
void* Entry(void* table, int index) { return static_cast<void**>(table)[index]; }

// A fault of the module in the call raises win::OutsideCallError and leaves nothing attached.
void Attach(void* table) {
  // Set before the call because the module receives the address of gTable, not the table itself.
  gTable = table;
  const auto attach = reinterpret_cast<AttachFn>(Entry(table, kAttachEntry));
  void** variable = &gTable;
  const HINSTANCE instance = OwnInstance();
  try {
    win::CallOutside("KQWebLogin.Attach", [&] { attach(variable, instance); });
  } catch (...) {
    gTable = nullptr;
    throw;
  }
}

}  // namespace

bool WebLoginLoaded() { return gTable && ClassTable(); }

bool LoadKQWebLogin(const std::wstring& path) {
  try {
    if (WebLoginLoaded()) return true;
    if (void* table = ClassTable()) {
      Attach(table);
      return true;
    }
    win::UniqueModule module = LoadPublishingModule(path, kqweblogin::kClassName, OwnInstance());
    if (!module) return false;
    // Kept before attaching: if Attach raises, the library stays loaded with gTable null, and a
    // later load finds the published class and only attaches again.
    gLibrary = std::move(module);
    Attach(ClassTable());
    return true;
  } catch (const std::exception& e) {
    Debug(L"[LoadKQWebLogin]" + win::AnsiToWide(e.what()));
    return false;
  }
}

void UnloadKQWebLogin() {
  if (!gLibrary) return;
  if (gTable) {
    const auto detach = reinterpret_cast<AttachFn>(Entry(gTable, kDetachEntry));
    void** variable = &gTable;
    const HINSTANCE instance = OwnInstance();
    try {
      win::CallOutside("KQWebLogin.Detach", [&] { detach(variable, instance); });
    } catch (const std::exception& e) {
      Debug(L"[UnloadKQWebLogin]" + win::AnsiToWide(e.what()));
    }
  }
  // Cleared and freed only after the detach call, whose code and table belong to the library. A
  // failed detach does not stop the unloading.
  gTable = nullptr;
  gLibrary.reset();
}

bool LoadKQWebLoginBesideProgram(const std::wstring& programFolder,
                                 const std::wstring& libraryFolder) {
  // Both folders need a trailing backslash. A file present in the program folder is the only one
  // tried: if it fails to load, the library folder is not consulted.
  const std::wstring inProgram = programFolder + L"KQWebLogin.dll";
  return LoadKQWebLogin(win::FileExists(inProgram) ? inProgram : libraryFolder + L"KQWebLogin.dll");
}

Service* WebLoginModule() {
  if (!WebLoginLoaded()) return nullptr;
  // Three steps lead to the service: entry 5 gives a cell, the cell a routine, and the routine the
  // address of the variable holding the service. A null at any step yields no service.
  auto cell = static_cast<void**>(Entry(gTable, kServiceEntry));
  if (!cell || !*cell) return nullptr;
  const auto variableOf = reinterpret_cast<ServiceVarFn>(*cell);
  void* table = gTable;
  // A fault of the module here (logged) leaves it unusable: no service.
  Service** var = win::CallOutsideOr("KQWebLogin.Service", static_cast<Service**>(nullptr),
                                     [&] { return variableOf(table); });
  return var ? *var : nullptr;
}

void SetWebLoginOfflinePage(const std::wstring& url) {
  Service* service = WebLoginModule();
  if (!service) return;
  struct Bstr {
    BSTR s;
    ~Bstr() { ::SysFreeString(s); }
  } text{::SysAllocStringLen(url.data(), UINT(url.size()))};
  BSTR page = text.s;
  win::CallOutsideVoid("KQWebLogin.SetOfflinePage", [&] { service->SetOfflinePage(page); });
}

}  // namespace binders

/*
 * Binds a login module through a function table found in a registered window class, loading the
 * library if the class is absent. The table pointer is shared by the later calls, while the
 * library handle is held just when this code did the loading, and that decides whether unbinding
 * acts. Binding must come before the service is used; until then the service calls return null or
 * do nothing.
 */
#include "engine/KQWebLoginIntf.h"

#include <windows.h>
#include <oleauto.h>

#include <stdexcept>

#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"
#include "Win/SystemMessage.h"

namespace engine {
namespace {

// Entries of the module's function table as this loader uses them. The module's routines take
// their first arguments in registers (EAX, EDX).
using AttachFn = void(__attribute__((regparm(2))) *)(void** tableVar, HINSTANCE client);
using ServiceVarFn = IUnknown**(__attribute__((regparm(1))) *)(void* table);
using SetOfflinePageFn = void(__stdcall*)(IUnknown* service, BSTR url);
constexpr int kAttachEntry = 2;
constexpr int kDetachEntry = 3;
constexpr int kServiceEntry = 5;
constexpr int kOfflinePageSlot = 23;

void* g_table = nullptr;
win::UniqueModule g_library;  // only when this loader loaded the file itself

HINSTANCE OwnInstance() {
  return win::ModuleOfAddress(reinterpret_cast<const void*>(&OwnInstance));
}

void Debug(const std::wstring& text) { ::OutputDebugStringW(text.c_str()); }

// The table from the registered class, or nullptr.
void* ClassTable() {
  WNDCLASSA wc{};
  // The class is looked up with this library's own instance; a class registered as global is found
  // that way too.
  if (!::GetClassInfoA(OwnInstance(), kWebLoginClass, &wc)) return nullptr;
  return reinterpret_cast<void*>(wc.lpfnWndProc);
}

void* Entry(void* table, int index) { return static_cast<void**>(table)[index]; }

void Attach(void* table) {
  // Set before the call because the module receives the address of g_table, not a copy of the
  // pointer.
  g_table = table;
  reinterpret_cast<AttachFn>(Entry(table, kAttachEntry))(&g_table, OwnInstance());
}

}  // namespace

// The class is checked as well, since a held table may outlive the module that registered it.
bool WebLoginLoaded() { return g_table && ClassTable(); }

bool LoadKQWebLogin(const std::wstring& path) {
  try {
    if (WebLoginLoaded()) return true;
    if (void* table = ClassTable()) {
      Attach(table);
      return true;
    }
    if (!win::FileExists(path)) {
      Debug(L"[" + path + L"]加载失败：[" + path + L"]不存在！");
      return false;
    }
    // A local owner, so each early return below frees the library again.
    win::UniqueModule module(::LoadLibraryW(path.c_str()));
    if (!module) {
      Debug(L"[" + path + L"]加载失败：" + win::SystemText(::GetLastError()));
      return false;
    }
    void* table = ClassTable();
    if (!table) {
      Debug(L"[" + path + L"]加载失败：未找到全局注册信息！");
      return false;  // the library is freed with `module`
    }
    // Ownership moves before the attach, so the library stays loaded while g_table points into it,
    // even if attaching throws.
    g_library = std::move(module);
    Attach(table);
    return true;
  } catch (const std::exception& e) {
    std::string what = e.what();
    Debug(L"[LoadKQWebLogin]" + std::wstring(what.begin(), what.end()));
    return false;
  }
}

void UnloadKQWebLogin() {
  if (!g_library) return;
  if (g_table) {
    try {
      // Detaching runs code inside the library, so it must precede the reset that frees it.
      reinterpret_cast<AttachFn>(Entry(g_table, kDetachEntry))(&g_table, OwnInstance());
    } catch (const std::exception& e) {
      std::string what = e.what();
      Debug(L"[UnloadKQWebLogin]" + std::wstring(what.begin(), what.end()));
    }
  }
  g_table = nullptr;
  g_library.reset();
}

bool LoadKQWebLoginBesideProgram(const std::wstring& programFolder,
                                 const std::wstring& libraryFolder) {
  const std::wstring inProgram = programFolder + L"KQWebLogin.dll";
  return LoadKQWebLogin(win::FileExists(inProgram) ? inProgram : libraryFolder + L"KQWebLogin.dll");
}

IUnknown* WebLoginModule() {
  if (!WebLoginLoaded()) return nullptr;
  // Two steps of indirection: the entry points to a cell, and the cell holds the function that
  // returns the address of the interface variable. No reference is added here.
  auto cell = static_cast<void**>(Entry(g_table, kServiceEntry));
  if (!cell || !*cell) return nullptr;
  IUnknown** var = reinterpret_cast<ServiceVarFn>(*cell)(g_table);
  return var ? *var : nullptr;
}

void SetWebLoginOfflinePage(const std::wstring& url) {
  IUnknown* service = WebLoginModule();
  if (!service) return;
  // Calls the method by its vtable position: with 4-byte pointers, slot 23 lies 92 bytes in. The
  // string is freed when this function returns.
  auto vtable = *reinterpret_cast<void***>(service);
  struct Bstr {
    BSTR s;
    ~Bstr() { ::SysFreeString(s); }
  } text{::SysAllocStringLen(url.data(), UINT(url.size()))};
  reinterpret_cast<SetOfflinePageFn>(vtable[kOfflinePageSlot])(service, text.s);
}

}  // namespace engine

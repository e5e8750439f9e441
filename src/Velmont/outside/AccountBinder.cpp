/*
 * Binds one account module for the process and hands out its service. A registered window class is
 * the meeting point: its window-procedure field carries the address of an entry table.
 * LoadKQAccount looks for the class, loads the library when it is absent, looks again and
 * attaches. The other public functions work on the globals this sets, under the same lock.
 */
#include "outside/AccountBinder.h"

#include <windows.h>

#include <mutex>

#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"
#include "Win/SystemMessage.h"

namespace velmont::outside {
namespace {

namespace ka = binders::kqaccount;

// Held while the module's attach and detach run. It is not recursive, so those calls must not come
// back into the public functions here on the same thread.
std::mutex gLock;
// Non-null means bound. The module receives its address and can therefore change it.
void* gServiceRef = nullptr;  // set by attaching
const ka::EntryTable* gTable = nullptr;
// Stays null after attaching to a class that was already registered, which makes UnloadKQAccount
// do nothing.
HMODULE gLoaded = nullptr;  // only when this binder loaded the library

HINSTANCE ThisInstance() {
  return win::ModuleOfAddress(reinterpret_cast<const void*>(&LoadKQAccount));
}

void Debug(const std::wstring& text) { ::OutputDebugStringW(text.c_str()); }

// The entry table published by the registered class, or nullptr.
const ka::EntryTable* PublishedTable() {
  WNDCLASSA wc{};
  if (!::GetClassInfoA(ThisInstance(), ka::kClassName, &wc)) return nullptr;
  // The field holds a data address, so it is cast back to a table and not called as a window
  // procedure.
  return reinterpret_cast<const ka::EntryTable*>(wc.lpfnWndProc);
}

void Attach(const ka::EntryTable* table) {
  gTable = table;
  // Set before the call because attach is given the address of this variable, which starts out
  // pointing at the table.
  gServiceRef = const_cast<ka::EntryTable*>(table);
  table->attach(&gServiceRef, ThisInstance());
}

std::wstring AppPathFromRegistry(const std::wstring& appId) {
  win::UniqueRegKey key;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, (L"SOFTWARE\\Tamberk\\" + appId).c_str(), 0, KEY_READ,
                      key.put()) != ERROR_SUCCESS) {
    return {};
  }
  wchar_t value[MAX_PATH] = {};
  // One character is held back, so the zeroed buffer stays terminated even when the stored data
  // has no terminator. A longer value fails the query and gives "".
  DWORD size = sizeof(value) - sizeof(wchar_t);
  DWORD type = 0;
  if (::RegQueryValueExW(key.get(), L"AppPath", nullptr, &type, reinterpret_cast<BYTE*>(value),
                         &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return {};
  }
  return value;
}

std::wstring LastErrorText() { return win::SystemText(::GetLastError()); }

}  // namespace

bool LoadKQAccount(const std::wstring& fileName, const std::wstring& appId) {
  std::lock_guard lock(gLock);
  if (gServiceRef) return true;
  win::UniqueModule loaded;
  std::wstring file = fileName;
  try {
    if (const ka::EntryTable* table = PublishedTable()) {
      Attach(table);
      return true;
    }
    if (!appId.empty() && !win::FileExists(file)) {
      const std::wstring appPath = AppPathFromRegistry(appId);
      if (appPath.empty()) return false;
      // Nothing is inserted between the two, so the registry value has to end with a backslash.
      file = appPath + L"KQAccount.dll";
    }
    if (!win::FileExists(file)) {
      Debug(L"[" + file + L"]加载失败：[" + file + L"]不存在！");
      return false;
    }
    loaded.reset(::LoadLibraryW(file.c_str()));
    if (!loaded) {
      Debug(L"[" + file + L"]加载失败：" + LastErrorText());
      return false;
    }
    // The second look, now that loading has given the library its chance to register the class.
    const ka::EntryTable* table = PublishedTable();
    if (!table) {
      Debug(L"[" + file + L"]加载失败：未找到全局注册信息！");
      return false;  // the library is freed on the way out
    }
    Attach(table);
    // Ownership moves to the global only after attaching worked; if Attach throws, `loaded` still
    // frees the library.
    gLoaded = loaded.release();
    return true;
  } catch (const std::exception& e) {
    Debug(L"[LoadKQAccount]" + win::AnsiToWide(e.what()));
    // Attach may have set this before throwing; left set, the next call would report success.
    gServiceRef = nullptr;
    return false;
  }
}

bool IsKQAccountBound() {
  std::lock_guard lock(gLock);
  return gServiceRef != nullptr;
}

ka::IKQABase* KQAccountService() {
  std::lock_guard lock(gLock);
  if (!gServiceRef || !gTable || !gTable->serviceGetterCell) return nullptr;
  // Two indirections: the cell holds the getter function, and the getter returns the address of
  // the service pointer.
  ka::IKQABase** service = (*gTable->serviceGetterCell)(gServiceRef);
  return service ? *service : nullptr;
}

void UnloadKQAccount() {
  std::lock_guard lock(gLock);
  if (!gLoaded) return;
  // Must come before FreeLibrary, because the detach code lies in the library being freed.
  if (gTable && gTable->detach) gTable->detach(&gServiceRef, ThisInstance());
  gServiceRef = nullptr;
  gTable = nullptr;
  ::FreeLibrary(gLoaded);
  gLoaded = nullptr;
}

}  // namespace velmont::outside

/*
 * Binds an outside COM-style account module and wraps its calls so that callers get owned
 * references and std::wstring values. Loading either attaches to the entry table that is already
 * published through a window class, or loads the library and attaches to the table it then
 * publishes. From then on each account call asks for the service through that table, and the login
 * calls go one step further through its login manager. The binding is shared state under one
 * mutex, which is released before the service or login manager is called. Loading has to come
 * first: unbound, the wrappers return empty values or do nothing.
 */
#include "Binders/KQAccountBinder.h"

#include <windows.h>

#include <mutex>

#include "Binders/PublishedModule.h"
#include "Win/Ansi.h"
#include "Win/ComObject.h"
#include "Win/FileSystem.h"
#include "Win/GuardedCall.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"

namespace binders {
namespace {

namespace ka = kqaccount;

// Guards the three variables below. It is not recursive, so code that holds it must not call
// another function here that locks it; Table and Attach take no lock for that reason.
std::mutex gLock;
// Non-null is what counts as bound.
void* gServiceRef = nullptr;  // set by attaching
const ka::EntryTable* gTable = nullptr;
HMODULE gLoaded = nullptr;  // only when this binder loaded the library

// Uses the address of a function linked into this binder, so the result is the DLL or program
// containing this code, not necessarily the process's main executable.
HINSTANCE ThisInstance() {
  return win::ModuleOfAddress(reinterpret_cast<const void*>(&LoadKQAccount));
}

const ka::EntryTable* Table() {
  return static_cast<const ka::EntryTable*>(PublishedTable(ka::kClassName, ThisInstance()));
}

// Expects gLock to be held and a non-null table. The reference starts as the table's own address
// and attach receives the address of the variable, so the module can replace it.
void Attach(const ka::EntryTable* table) {
  gTable = table;
  gServiceRef = const_cast<ka::EntryTable*>(table);
  void** reference = &gServiceRef;
  const HINSTANCE instance = ThisInstance();
  win::CallOutside("KQAccount.Attach", [&] { table->attach(reference, instance); });
}

std::wstring AppPathFromRegistry(const std::wstring& appId) {
  win::UniqueRegKey key;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, (L"SOFTWARE\\Tamberk\\" + appId).c_str(), 0, KEY_READ,
                      key.put()) != ERROR_SUCCESS) {
    return {};
  }
  // The size passed on leaves out the last character, so the zero-filled buffer stays terminated
  // even if the registry text has no terminator. A longer value makes the query fail and gives an
  // empty path.
  wchar_t value[MAX_PATH] = {};
  DWORD size = sizeof(value) - sizeof(wchar_t);
  DWORD type = 0;
  if (::RegQueryValueExW(key.get(), L"AppPath", nullptr, &type, reinterpret_cast<BYTE*>(value),
                         &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return {};
  }
  return value;
}

// One of the user's texts.
std::wstring UserText(ka::IKQAUser& user, HRESULT (STDMETHODCALLTYPE ka::IKQAUser::*get)(BSTR*)) {
  // The HRESULT is not looked at: a getter that leaves the text null gives an empty string.
  BSTR text = nullptr;
  BSTR* out = &text;
  win::CallOutside("KQAccount.User", [&] { return (user.*get)(out); });
  return TakeAccountText(text);
}

}  // namespace

bool LoadKQAccount(const std::wstring& fileName, const std::wstring& appId) {
  std::lock_guard lock(gLock);
  // A repeated call succeeds at once and ignores its arguments.
  if (gServiceRef) return true;
  std::wstring file = fileName;
  try {
    if (const ka::EntryTable* table = Table()) {
      Attach(table);
      return true;
    }
    // The registry is a fallback for a missing file. The folder is joined without a separator, so
    // AppPath must end in a backslash: "C:\App\" gives "C:\App\KQAccount.dll".
    if (!appId.empty() && !win::FileExists(file)) {
      const std::wstring appPath = AppPathFromRegistry(appId);
      if (appPath.empty()) return false;
      file = appPath + L"KQAccount.dll";
    }
    win::UniqueModule loaded = LoadPublishingModule(file, ka::kClassName, ThisInstance());
    if (!loaded) return false;
    Attach(Table());
    // Ownership moves to gLoaded only after attaching worked; if Attach throws, the local handle
    // still owns the library and frees it.
    gLoaded = loaded.release();
    return true;
  } catch (const std::exception& e) {
    ::OutputDebugStringW((L"[LoadKQAccount]" + win::AnsiToWide(e.what())).c_str());
    // Attach sets the reference before it calls the module, so a failed attach must clear it or
    // the binder would count as bound.
    gServiceRef = nullptr;
    return false;
  }
}

bool IsKQAccountBound() {
  std::lock_guard lock(gLock);
  return gServiceRef != nullptr;
}

// Looks the class up afresh and leaves this binder's own state alone, so the answer can differ
// from IsKQAccountBound.
bool KQAccountClassRegistered() { return Table() != nullptr; }

ka::IKQABase* KQAccountService() {
  std::lock_guard lock(gLock);
  if (!gServiceRef || !gTable || !gTable->serviceGetterCell) return nullptr;
  // Two indirections: the table holds the address of a cell, and the cell holds the getter. The
  // getter in turn returns the address of a variable, hence the second dereference below. No
  // reference is added for the caller.
  const ka::ServiceGetterFn getter = *gTable->serviceGetterCell;
  void* reference = gServiceRef;
  ka::IKQABase** service =
      win::CallOutside("KQAccount.GetService", [&] { return getter(reference); });
  return service ? *service : nullptr;
}

void UnloadKQAccount() {
  std::lock_guard lock(gLock);
  // A binder that attached to a class published by another module stays bound here.
  if (!gLoaded) return;
  // Detaching runs code inside the library, so it must come before FreeLibrary. An exception from
  // it is logged and the unload still goes ahead.
  if (gTable && gTable->detach) {
    const auto detach = gTable->detach;
    void** reference = &gServiceRef;
    const HINSTANCE instance = ThisInstance();
    try {
      win::CallOutside("KQAccount.Detach", [&] { detach(reference, instance); });
    } catch (const std::exception& e) {
      ::OutputDebugStringW((L"[UnloadKQAccount]" + win::AnsiToWide(e.what())).c_str());
    }
  }
  gServiceRef = nullptr;
  gTable = nullptr;
  ::FreeLibrary(gLoaded);
  gLoaded = nullptr;
}

AccountRef<ka::IKQALoginManager> AccountLoginManager() {
  ka::IKQABase* service = KQAccountService();
  if (!service) return {};
  // Starts null, so a call that fails without writing it yields an empty reference; the HRESULT is
  // dropped.
  ka::IKQALoginManager* raw = nullptr;
  ka::IKQALoginManager** out = &raw;
  win::CallOutside("KQAccount.LoginManager", [&] { return service->LoginManager(out); });
  return win::Adopt(raw);
}

AccountRef<ka::IKQAUser> CurrentAccountUser() {
  auto manager = AccountLoginManager();
  if (!manager) return {};
  ka::IKQAUser* raw = nullptr;
  ka::IKQAUser** out = &raw;
  // The local manager reference keeps the object alive during the call.
  ka::IKQALoginManager* m = manager.Get();
  win::CallOutside("KQAccount.CurrentUser", [&] { return m->CurrentUser(out); });
  return win::Adopt(raw);
}

bool AccountSignedIn() {
  auto manager = AccountLoginManager();
  if (!manager) return false;
  ka::IKQALoginManager* m = manager.Get();
  return win::CallOutside("KQAccount.SignedIn", [&] { return m->SignedIn(); }) != 0;
}

// True says that the call was made, not that the module accepted the ID, since its HRESULT is
// dropped.
bool SetAccountAppId(const std::wstring& appId) {
  auto manager = AccountLoginManager();
  if (!manager) return false;
  ka::IKQALoginManager* m = manager.Get();
  const wchar_t* id = appId.c_str();
  win::CallOutside("KQAccount.SetAppId", [&] { return m->SetAppId(id); });
  return true;
}

void SetAccountUser(ka::IKQAUser* user) {
  auto manager = AccountLoginManager();
  if (!manager) return;
  ka::IKQALoginManager* m = manager.Get();
  win::CallOutside("KQAccount.SetCurrentUser", [&] { return m->SetCurrentUser(user); });
}

AccountRef<ka::IKQAUser> AccountUserFromJson(const std::wstring& json) {
  ka::IKQABase* service = KQAccountService();
  if (!service) return {};
  ka::IKQAUser* raw = nullptr;
  ka::IKQAUser** out = &raw;
  const wchar_t* text = json.c_str();
  win::CallOutside("KQAccount.UserFromJson", [&] { return service->UserFromJson(text, out); });
  return win::Adopt(raw);
}

void InitializeAccount(const std::wstring& appId, const std::wstring& secret,
                       const std::wstring& base) {
  ka::IKQABase* service = KQAccountService();
  if (!service) return;
  // These pointers borrow the caller's strings, which outlive the call.
  const wchar_t* texts[] = {appId.c_str(), secret.c_str(), base.c_str()};
  win::CallOutside("KQAccount.Initialize",
                   [&] { return service->Initialize(texts[0], texts[1], texts[2]); });
}

std::wstring TakeAccountText(BSTR text) {
  // The length comes from the BSTR itself, so embedded zero characters survive. Null gives an
  // empty string. The BSTR must not be used afterwards.
  std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  if (text) ::SysFreeString(text);
  return out;
}

std::wstring UserJson(ka::IKQAUser& user) { return UserText(user, &ka::IKQAUser::UserJson); }
std::wstring UserToken(ka::IKQAUser& user) { return UserText(user, &ka::IKQAUser::Token); }
std::wstring UserAccountId(ka::IKQAUser& user) { return UserText(user, &ka::IKQAUser::AccountId); }
std::wstring UserName(ka::IKQAUser& user) { return UserText(user, &ka::IKQAUser::UserName); }

std::wstring ErrorMessage(ka::IKQAError& error) {
  BSTR text = nullptr;
  BSTR* out = &text;
  win::CallOutside("KQAccount.Error", [&] { return error.Message(out); });
  return TakeAccountText(text);
}

}  // namespace binders

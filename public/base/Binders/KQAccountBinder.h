#pragma once
// The binder of the outside account module "KQAccount.dll" (contract: Binders/KQAccountAbi.h).
// The module is bound once per process and shared with the other modules of the process
// through its global window class: when the class is registered already, the binder attaches to
// it; otherwise it loads the library, which registers the class. Each module that links this
// binder keeps its own binding. Failures to bind go to the debugger output. A fault of the module
// inside one of the calls below is stopped at that call, logged and raised as
// win::OutsideCallError (Win/GuardedCall.h). Bound on the main thread; the service may then be
// used from any thread (the module accepts calls from worker threads).
#include <string>

#include <wrl/client.h>

#include "Binders/KQAccountAbi.h"

namespace binders {

// Binds the module: attaches to its class when registered, else loads `file` (when an
// application ID is given and the file does not exist, the file named by the registry value
// HKCU "SOFTWARE\Tamberk\<appId>" "AppPath" + "KQAccount.dll"). True when bound.
bool LoadKQAccount(const std::wstring& file, const std::wstring& appId);
bool IsKQAccountBound();
// Whether the module's class is still registered (another module may have unloaded it).
bool KQAccountClassRegistered();
// The account service (borrowed; valid while bound), nullptr when not bound.
kqaccount::IKQABase* KQAccountService();
// Detaches and frees the library, only when this binder loaded it itself.
void UnloadKQAccount();

// Calls of the bound module; empty values when it is not bound. Any thread.
template <typename T>
using AccountRef = Microsoft::WRL::ComPtr<T>;
AccountRef<kqaccount::IKQALoginManager> AccountLoginManager();
// The signed-in user, empty when nobody is.
AccountRef<kqaccount::IKQAUser> CurrentAccountUser();
bool AccountSignedIn();
// Sets the login manager's application ID; false when the module has no login manager.
bool SetAccountAppId(const std::wstring& appId);
// Makes `user` (nullptr: nobody) the signed-in user; nothing when there is no login manager.
void SetAccountUser(kqaccount::IKQAUser* user);
// The module's user object read from its JSON text, empty when the module gives none.
AccountRef<kqaccount::IKQAUser> AccountUserFromJson(const std::wstring& json);
// Initialises the service with an application ID, its secret and the base address.
void InitializeAccount(const std::wstring& appId, const std::wstring& secret,
                       const std::wstring& base);
// A text the module hands out (a BSTR the caller frees), freed here.
std::wstring TakeAccountText(BSTR text);
std::wstring UserJson(kqaccount::IKQAUser& user);
std::wstring UserToken(kqaccount::IKQAUser& user);
std::wstring UserAccountId(kqaccount::IKQAUser& user);
std::wstring UserName(kqaccount::IKQAUser& user);
std::wstring ErrorMessage(kqaccount::IKQAError& error);

}  // namespace binders

#pragma once
// The binder of the outside account module "KQAccount.dll" (contract:
// Binders/KQAccountAbi.h). The module is bound once per process and shared with the other
// modules of the process through its global window class: when the class is registered
// already, the binder attaches to it; otherwise it loads the library, which registers the
// class. Failures go to the debugger output. Bound at start-up on the main thread; the service
// may then be used from any thread (the module accepts calls from worker threads).
#include <string>

#include "Binders/KQAccountAbi.h"

namespace velmont::outside {

// Binds the module: attaches to its class when registered, else loads `file` (when an
// application ID is given and the file does not exist, the file named by the registry value
// HKCU "SOFTWARE\Tamberk\<appId>" "AppPath" + "KQAccount.dll"). True when bound.
bool LoadKQAccount(const std::wstring& file, const std::wstring& appId);
bool IsKQAccountBound();
// The account service (borrowed; valid while bound), nullptr when not bound.
binders::kqaccount::IKQABase* KQAccountService();
// Detaches and frees the library, only when this binder loaded it itself.
void UnloadKQAccount();

}  // namespace velmont::outside

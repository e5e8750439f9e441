#pragma once
// The binding of the outside web-login module "KQWebLogin.dll" (contract:
// Binders/KQWebLoginAbi.h). The module is loaded once per process and shared through its global
// window class: whichever module of the process binds it first loads it; each module that links
// this binder keeps its own binding. Failures go to the debugger output, never to a day log;
// only a fault of the module inside a call is also written to the boundary log (Win/GuardedCall.h)
// and counts as the call failing. Nothing here raises. Main thread.
#include <string>

#include "Binders/KQWebLoginAbi.h"

namespace binders {

// A table is held and the class is still registered.
bool WebLoginLoaded();
// Binds the module: through the registered class, or by loading the library at `path`.
bool LoadKQWebLogin(const std::wstring& path);
// Unbinds it; only a library this binder loaded itself is detached and freed.
void UnloadKQWebLogin();
// Binds the module lying in the program folder, else the one in the library folder: always by
// its absolute path, so the working folder and the system's search order play no part.
bool LoadKQWebLoginBesideProgram(const std::wstring& programFolder,
                                 const std::wstring& libraryFolder);

// The module's service (borrowed; nullptr while unbound).
kqweblogin::IKQWebLoginService* WebLoginModule();
// Hands the module the URL of its offline login page.
void SetWebLoginOfflinePage(const std::wstring& url);

}  // namespace binders

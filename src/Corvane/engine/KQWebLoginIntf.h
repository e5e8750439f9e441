#pragma once
// The binding of the outside web-login module "KQWebLogin.dll". The module is loaded once per
// process and shared through its global window class "tamberk.kqweblogin.class", whose class
// record carries the module's function table in its window-procedure field: whichever module of
// the process binds it first loads it. Failures go to the debugger output, never to the day
// log; nothing here raises. Main thread.
#include <string>

struct IUnknown;

namespace engine {

inline constexpr char kWebLoginClass[] = "tamberk.kqweblogin.class";

// A table is held and the class is still registered.
bool WebLoginLoaded();
// Binds the module: through the registered class, or by loading the library at `path`.
bool LoadKQWebLogin(const std::wstring& path);
// Unbinds it; only a library this loader loaded itself is detached and freed.
void UnloadKQWebLogin();
// Binds the module lying in the program folder, else the one in the library folder: always by
// its absolute path, so the working folder and the system's search order play no part.
bool LoadKQWebLoginBesideProgram(const std::wstring& programFolder,
                                 const std::wstring& libraryFolder);

// The module's service interface (nullptr while unbound).
IUnknown* WebLoginModule();
// Hands the module the URL of its offline login page (the service's operation in slot 23).
void SetWebLoginOfflinePage(const std::wstring& url);

}  // namespace engine

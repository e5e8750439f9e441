#include "LibraryMain.h"

#include <mutex>

#include "engine/CefStartup.h"
#include "shell/PSScriptMgnt.h"
#include "shell/Quillon.h"
#include "shell/ScriptHost.h"
#include "windows/LibraryServices.h"
#include "windows/ShellWindows.h"
#include "windows/WindowServices.h"

namespace corvane {

void WireLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetWindowServices(&LibraryWindowServices());
    TQuillon& quillon = GetQuillon();
    quillon.SetEngine(&TCefEngine::Instance());
    quillon.SetWindows(&FrameworkShellWindows());
    shell::SetScriptManagerFactory(&shell::MakePSScriptManager);
  });
}

}  // namespace corvane

#include "LibraryMain.h"

#include <mutex>

#include "engine/CefStartup.h"
#include "shell/Quillon.h"
#include "windows/LibraryServices.h"
#include "windows/MainForm.h"
#include "windows/ShellWindows.h"
#include "windows/WindowServices.h"

namespace corvane {

void WireLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetWindowServices(&LibraryWindowServices());
    TQuillon& quillon = GetQuillon();
    TCefEngine& engine = TCefEngine::Instance();
    engine.SetNativeRootFolderResolver(&NativeRootFolderOf);
    quillon.SetEngine(&engine);
    quillon.SetWindows(&FrameworkShellWindows());
  });
}

}  // namespace corvane

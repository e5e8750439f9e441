#include "LibraryMain.h"

#include <mutex>

#include "bridge/RenderProcessHandler.h"
#include "engine/CefStartup.h"
#include "engine/KQWebLoginIntf.h"
#include "frame/MyBrowser.h"
#include "shell/Quillon.h"
#include "windows/BrowserFrame.h"
#include "windows/LibraryServices.h"
#include "windows/ShellWindows.h"
#include "windows/WindowServices.h"

namespace corvane {

void WireLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetWindowServices(&LibraryWindowServices());
    TQuillon& quillon = GetQuillon();
    TCefEngine& engine = TCefEngine::Instance();
    quillon.SetEngine(&engine);
    quillon.SetWindows(&FrameworkShellWindows());
    // The browser windows show their pages in the framework's browser frame.
    SetBrowserFrameFactory(&frame::CreateMyBrowser);
    // Every render process that runs the engine start-up gets the page objects.
    engine.SetRenderProcessHandlerFactory(
        [] { return CefRefPtr<CefRenderProcessHandler>(new bridge::TCustomRenderProcessHandler); });
    // The web-login module is bound when the library starts and learns its offline page from
    // the engine start-up.
    engine::LoadKQWebLoginBesideProgram(ProgramFolder(), TQuillon::LibraryFolder());
    engine.SetWebLoginOfflinePageSink([](const std::wstring& url) {
      if (engine::WebLoginLoaded()) engine::SetWebLoginOfflinePage(url);
    });
  });
}

}  // namespace corvane

#include "LibraryMain.h"

#include <mutex>

#include "Binders/KQWebLoginIntf.h"
#include "render/RenderProcessHandler.h"
#include "cache/CacheWiring.h"
#include "engine/CefStartup.h"
#include "frame/MyBrowser.h"
#include "scripthost/PSScriptMgnt.h"
#include "shell/Quillon.h"
#include "shell/ScriptHost.h"
#include "windows/BrowserFrame.h"
#include "windows/BrowserWindowOpener.h"
#include "windows/LibraryServices.h"
#include "windows/MainForm.h"
#include "windows/ShellWindows.h"
#include "windows/WindowServices.h"

namespace corvane {

void WireLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    windows::SetWindowServices(&windows::LibraryWindowServices());
    // The windows make one another through the opener: browser windows are TfrmSubBrowser.
    windows::SetWindowOpener(&windows::BrowserWindowOpener());
    shell::TQuillon& quillon = shell::GetQuillon();
    engine::TCefEngine& engine = engine::TCefEngine::Instance();
    engine.SetNativeRootFolderResolver(&windows::NativeRootFolderOf);
    quillon.SetEngine(&engine);
    quillon.SetWindows(&windows::FrameworkShellWindows());
    // The browser windows show their pages in the framework's browser frame.
    windows::SetBrowserFrameFactory(&frame::CreateMyBrowser);
    // The offline cache is loaded at start (the frames consult and feed it directly).
    engine.SetOfflineBufferLoader(&cache::LoadOfflineBuffer);
    // Every render process that runs the engine start-up gets the page objects.
    engine.SetRenderProcessHandlerFactory(
        [] { return CefRefPtr<CefRenderProcessHandler>(new render::TCustomRenderProcessHandler); });
    // The web-login module is bound when the library starts and learns its offline page from
    // the engine start-up.
    binders::LoadKQWebLoginBesideProgram(engine::ProgramFolder(), shell::TQuillon::LibraryFolder());
    engine.SetWebLoginOfflinePageSink([](const std::wstring& url) {
      if (binders::WebLoginLoaded()) binders::SetWebLoginOfflinePage(url);
    });
    // Windows and page frames run their scripts with the project's Pascal interpreter.
    shell::SetScriptManagerFactory(&scripthost::MakePSScriptManager);
  });
}

}  // namespace corvane

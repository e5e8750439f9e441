/*
 * Brings the embedded browser engine up and shuts it down. InitCefCore fills settings_ and app_,
 * then LoadCefLibrary loads the library and hands both to CefInitialize, during which the engine
 * calls back into app_ for its command-line switches and custom scheme. initialized_ records that
 * start's success and gates Shutdown. The cookie manager obtained after a successful start is
 * shared by FlushCookies and Shutdown, and the native-scheme hooks find the root folder and the
 * message pump when they are called.
 */
#include "engine/CefStartup.h"

#include "Text/PathText.h"
#include "Win/BoundaryGuard.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/ModulePath.h"
#include "engine/CefLibrary.h"
#include "engine/IeFeatureControl.h"
#include "native/MainThreadWnd.h"
#include "native/SchemeState.h"
#include "native/WebNativeScheme.h"
#include "rules/CefStartupText.h"
#include "rules/StartupParams.h"
#include "shell/ConfigFiles.h"
#include "shell/Quillon.h"

namespace engine {

namespace {

std::wstring SystemLanguageName() {
  wchar_t name[128] = {};
  VerLanguageNameW(GetSystemDefaultLangID(), name, 128);
  return name;
}

}  // namespace

// Takes the folder from the command line's first argument and keeps the trailing separator, so
// `C:\App\run.exe` gives `C:\App\` and callers can append a name directly. A bare `run.exe` has no
// folder part, so the module's own path is used instead.
std::wstring ProgramFolder() {
  auto args = rules::SplitCommandLine(GetCommandLineW());
  std::wstring program = args.empty() ? std::wstring() : args[0];
  size_t slash = program.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return text::FolderOf(win::ModulePath(nullptr));
  return program.substr(0, slash + 1);
}

// The engine calls the hooks from its own module: an error is logged there and the start-up goes
// on without the hook's additions.
void TQuillonCefApp::OnBeforeCommandLineProcessing(const CefString&,
                                                   CefRefPtr<CefCommandLine> command_line) {
  win::GuardedVoid("OnBeforeCommandLineProcessing", [&] {
    if (command_line) AddSwitches(*command_line);
  });
}

void TQuillonCefApp::AddSwitches(CefCommandLine& command_line) {
  const std::wstring ini = libraryFolder + L"config.ini";
  std::optional<std::wstring> disableGpu;
  if (win::FileExists(ini)) {
    // The default \x1 marks a missing key, which keeps an absent setting (nullopt) apart from one
    // that is present but empty.
    std::wstring v = shell::ReadIniString(ini, L"system", L"disable-gpu", L"\x1");
    if (v != L"\x1") disableGpu = v;
  }
  for (auto& [name, value] : rules::CefStartupSwitches(singleProcess, disableGpu, proxyServer)) {
    if (value.empty()) {
      command_line.AppendSwitch(name);
    } else {
      command_line.AppendSwitchWithValue(name, value);
    }
  }
}

void TQuillonCefApp::OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) {
  win::GuardedVoid("OnRegisterCustomSchemes", [&] {
    // The flags register the scheme as non-standard, local and not display-isolated.
    if (registerNativeScheme && registrar) registrar->AddCustomScheme("native", false, true, false);
  });
}

TCefEngine& TCefEngine::Instance() {
  static TCefEngine engine;
  return engine;
}

bool TCefEngine::InitCefCore(shell::TQuillon& quillon) {
  const rules::TControlParams& cp = quillon.ControlParams;
  const std::wstring libraryFolder = shell::TQuillon::LibraryFolder();
  // Any failure of the start-up (a library that cannot be loaded, the engine's own start-up) is
  // logged and answered false: the frame object then runs without the engine.
  return win::Guarded("InitCefCore", false, [&] {
    win::WriteLogMsgW(L"CurrentProcessId = " + std::to_wstring(GetCurrentProcessId()) +
                      L" laodCEF！");
    settings_.locale = rules::ChooseCefLocale(GetSystemDefaultLangID(), SystemLanguageName());
    win::CreateFolderTree(libraryFolder + L"plugins");
    // The app_ fields must be set before LoadCefLibrary, because the engine's hooks read them
    // while it starts.
    app_->registerNativeScheme = true;
    app_->libraryFolder = libraryFolder;
    settings_.single_process = 0;
    app_->singleProcess = false;
    settings_.browser_subprocess_path = libraryFolder + L"AppSubProc.exe";
    settings_.cache_path = cp.Browser.cache_path;
    settings_.remote_debugging_port =
        cp.Browser.remote_debugging_port > 0 ? cp.Browser.remote_debugging_port : 8079;
    app_->renderHandler = renderHandlerFactory_ ? renderHandlerFactory_() : nullptr;
    app_->proxyServer = cp.Browser.proxy_server;
    settings_.ignore_certificate_errors = 1;
    bool result = LoadCefLibrary();
    if (result && cp.Browser.SaveCookies) {
      // The global cookie manager needs a running engine, hence the test of `result`; the `true`
      // also keeps session cookies, which have no expiry date.
      cookieManager_ = CefCookieManager::GetGlobalManager();
      if (cookieManager_) cookieManager_->SetStoragePath(ProgramFolder() + L"cookies", true);
    }
    if (webLoginSink_) {
      std::wstring url = L"file://" + libraryFolder + L"offLine\\weblogin_offline.html";
      // A file URL takes forward slashes, so `C:\App\` becomes `C:/App/`. The sink gets the
      // address even when the engine did not start.
      for (auto& c : url)
        if (c == L'\\') c = L'/';
      webLoginSink_(url);
    }
    return result;
  });
}

bool TCefEngine::LoadCefLibrary() {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring path =
      rules::FindCefLibrary(ProgramFolder(), system[0] ? system[0] : L'C',
                            [](const std::wstring& p) { return win::FileExists(p); });
  if (path.empty()) return false;
  if (cef_library::IsLoaded()) return true;
  cef_library::Load(path);
  CefMainArgs args{GetModuleHandleW(nullptr)};
  // CefExecuteProcess returns -1 in the main process, which goes on to initialise, and an exit
  // code of 0 or more in a sub-process. On that early return initialized_ is not set here.
  if (CefExecuteProcess(args, app_.get()) >= 0) return false;  // a sub-process: its work has ended
  initialized_ = CefInitialize(args, settings_, app_.get());
  return initialized_;
}

void TCefEngine::RegisterNativeScheme(const std::wstring&) {
  if (!native::RegisterNativeSchemeFactory())
    win::WriteLogMsgW(L"RegisterNativeScheme failed", L"Scheme");
}

void TCefEngine::InstallNativeSchemeHooks() {
  native::MakeMainThreadWindow();
  // The lambda keeps its own copy of the resolver, so replacing nativeRootResolver_ later has no
  // effect until the hooks are installed again. Without a browser or host, the resolver gets a
  // null window.
  auto resolver = nativeRootResolver_;
  native::SetRootPathProvider([resolver](CefRefPtr<CefBrowser> browser) -> std::wstring {
    CefRefPtr<CefBrowserHost> host = browser ? browser->GetHost() : nullptr;
    return resolver ? resolver(host ? host->GetWindowHandle() : nullptr) : L"";
  });
  // The frame object installs its message-pump step after this; it is looked up at each call.
  native::SetMessagePump([] {
    if (const auto& pump = shell::GetQuillon().ProcessMessageHook()) pump();
  });
}

void TCefEngine::SetIEFeatureControl() { engine::SetIEFeatureControl(); }

void TCefEngine::FlushCookies() {
  if (cookieManager_) cookieManager_->FlushStore(nullptr);
}

// Does nothing unless CefInitialize succeeded, and a second call returns at once. Cookies are
// flushed while the engine still runs, and the manager reference is released before CefShutdown,
// since CEF objects must not be held past it.
void TCefEngine::Shutdown() {
  if (!initialized_) return;
  FlushCookies();
  cookieManager_ = nullptr;
  initialized_ = false;
  CefShutdown();
  // The engine's threads have ended: no request runs any more.
  native::ShutdownNativeScheme();
}

}  // namespace engine

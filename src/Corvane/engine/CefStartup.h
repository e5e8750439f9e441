#pragma once
// Start-up of the page engine (libcef.dll): its settings and hooks, the library search, the
// engine's initialisation and the cookie store. Main thread only.
#include <functional>
#include <string>

#include "engine/CefApp.h"
#include "engine/CefCookie.h"
#include "shell/EngineSeam.h"

namespace engine {

// The application object given to the engine: the command-line and custom-scheme hooks and the
// render-process handler. The engine calls the hooks on the start-up path of every process.
class TQuillonCefApp : public CefApp {
 public:
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override;
  void OnRegisterCustomSchemes(CefRefPtr<CefSchemeRegistrar> registrar) override;
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return renderHandler; }

  bool singleProcess = false;
  std::wstring libraryFolder;  // where config.ini lies
  std::wstring proxyServer;
  bool registerNativeScheme = false;
  CefRefPtr<CefRenderProcessHandler> renderHandler;

 private:
  void AddSwitches(CefCommandLine& command_line);
  IMPLEMENT_REFCOUNTING(TQuillonCefApp)
};

class TCefEngine : public shell::IEngineStartup {
 public:
  static TCefEngine& Instance();

  bool InitCefCore(shell::TQuillon& quillon) override;
  // Registers the `native` scheme handler factory for every domain (served on the I/O thread).
  void RegisterNativeScheme(const std::wstring&) override;
  void SetIEFeatureControl() override;
  // The hand-off window of the main thread (this thread), the root-path provider and the
  // message-pump routine of the `native` scheme.
  void InstallNativeSchemeHooks() override;
  // The offline cache's loading (set by the library's wiring point; nothing before).
  void LoadOfflineBuffer(shell::TQuillon& quillon) override {
    if (offlineBufferLoader_) offlineBufferLoader_(quillon);
  }
  void SetOfflineBufferLoader(std::function<void(shell::TQuillon&)> loader) {
    offlineBufferLoader_ = std::move(loader);
  }
  void FlushCookies() override;
  // The engine library stays loaded after the shutdown: engine objects that the process
  // releases later (at its end) still call into it.
  void Shutdown() override;

  // The library search and engine initialisation; true at once when the library is loaded.
  // Throws cef_library::LoadError for a library that cannot be loaded or is of another kind.
  bool LoadCefLibrary();

  // Creates the render-process handler of the page objects (set by the page bridge).
  void SetRenderProcessHandlerFactory(std::function<CefRefPtr<CefRenderProcessHandler>()> factory) {
    renderHandlerFactory_ = std::move(factory);
  }
  // The root folder of the `native` scheme for a page's host window (set by the library's
  // wiring point from the windows layer); any thread calls it.
  void SetNativeRootFolderResolver(std::function<std::wstring(HWND)> resolver) {
    nativeRootResolver_ = std::move(resolver);
  }
  // Receives the offline login page URL when a web-login module is bound.
  void SetWebLoginOfflinePageSink(std::function<void(const std::wstring&)> sink) {
    webLoginSink_ = std::move(sink);
  }

  const CefSettings& Settings() const { return settings_; }
  CefRefPtr<CefCookieManager> CookieManager() const { return cookieManager_; }

 private:
  CefSettings settings_;
  CefRefPtr<TQuillonCefApp> app_ = new TQuillonCefApp;
  CefRefPtr<CefCookieManager> cookieManager_;
  bool initialized_ = false;  // this process initialised the engine and has not shut it down
  std::function<CefRefPtr<CefRenderProcessHandler>()> renderHandlerFactory_;
  std::function<void(const std::wstring&)> webLoginSink_;
  std::function<std::wstring(HWND)> nativeRootResolver_;
  std::function<void(shell::TQuillon&)> offlineBufferLoader_;
};

// The host program's folder (first command-line item) with a trailing backslash.
std::wstring ProgramFolder();

}  // namespace engine

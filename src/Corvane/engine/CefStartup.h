#pragma once
// Start-up of the page engine (libcef.dll): its settings and hooks, the library search, the
// engine's initialisation and the cookie store. Main thread only.
#include <functional>
#include <string>

#include "CefApp.h"
#include "CefCookie.h"
#include "shell/EngineSeam.h"

class TQuillon;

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

class TCefEngine : public IEngineStartup {
 public:
  static TCefEngine& Instance();

  bool InitCefCore(TQuillon& quillon) override;
  void RegisterNativeScheme(const std::wstring&) override {}
  void SetIEFeatureControl() override;
  void InstallNativeSchemeHooks() override {}
  void LoadOfflineBuffer(TQuillon&) override {}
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
};

// The host program's folder (first command-line item) with a trailing backslash.
std::wstring ProgramFolder();

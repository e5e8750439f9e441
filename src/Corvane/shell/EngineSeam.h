#pragma once
// The browser engine as the frame object's start-up sees it. The library's wiring point sets the
// real engine on the frame object; tests may set another. Main thread only.
#include <string>

namespace shell {

class TQuillon;

class IEngineStartup {
 public:
  virtual ~IEngineStartup() = default;
  // Starts the Chromium engine; false when it cannot be used (a sub-process also answers false
  // once its sub-process work has ended).
  virtual bool InitCefCore(TQuillon& quillon) = 0;
  // After a successful start: the handler of the `native` scheme, rooted in `rootFolder`.
  virtual void RegisterNativeScheme(const std::wstring& rootFolder) = 0;
  // With the Internet Explorer core: the browser-emulation values of the program.
  virtual void SetIEFeatureControl() = 0;
  // The `native` scheme's root-folder resolver and message-pump hooks.
  virtual void InstallNativeSchemeHooks() = 0;
  // The offline cache: load its indexes (BufferDir, sVerUrl, the host list, the time-out) and
  // start its thread.
  virtual void LoadOfflineBuffer(TQuillon& quillon) = 0;
  // Asks the engine's cookie manager, when there is one, to flush its store.
  virtual void FlushCookies() = 0;
  // The engine's end of life, at the normal end of the message loop only: flushes the cookie
  // store when there is one and shuts the engine down when this process initialised it.
  virtual void Shutdown() = 0;
};

// An engine that is never available (InitCefCore answers false, the rest does nothing): the frame
// object's engine until the library is wired.
IEngineStartup& NoEngineStartup();

}  // namespace shell

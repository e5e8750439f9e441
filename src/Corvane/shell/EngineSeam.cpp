// The frame object's engine before the library is wired: never available.
#include "shell/EngineSeam.h"

namespace shell {

namespace {

class NoEngine final : public IEngineStartup {
 public:
  bool InitCefCore(TQuillon&) override { return false; }
  void RegisterNativeScheme(const std::wstring&) override {}
  void SetIEFeatureControl() override {}
  void InstallNativeSchemeHooks() override {}
  void LoadOfflineBuffer(TQuillon&) override {}
  void FlushCookies() override {}
  void Shutdown() override {}
};

}  // namespace

IEngineStartup& NoEngineStartup() {
  static NoEngine engine;
  return engine;
}

}  // namespace shell

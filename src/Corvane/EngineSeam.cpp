// No browser engine is built into the library yet: every start answers "unavailable".
#include "EngineSeam.h"

namespace {

class NoEngine final : public IEngineStartup {
 public:
  bool InitCefCore(TQuillon&) override { return false; }
  void RegisterNativeScheme(const std::wstring&) override {}
  void SetIEFeatureControl() override {}
  void InstallNativeSchemeHooks() override {}
  void LoadOfflineBuffer(TQuillon&) override {}
  void FlushCookies() override {}
};

}  // namespace

IEngineStartup& DefaultEngineStartup() {
  static NoEngine engine;
  return engine;
}

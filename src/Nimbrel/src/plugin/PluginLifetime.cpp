#include "PluginLifetime.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "Http/HttpClientIntf.h"
#include "OsTools/SystemInfo.h"
#include "WebCallRegistry.h"
#include "ops/NativeMethod.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::plugin {
namespace {

std::atomic<DWORD> gLoadingThread{0};
std::mutex gWireMutex;
bool gWired = false;
std::mutex gClassesMutex;
bool gClassesRegistered = false;
std::unique_ptr<ostools::ComApartment> gApartment;  // COM for the loading thread while wired

}  // namespace

BOOL PluginDllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    gLoadingThread = ::GetCurrentThreadId();
    ::DisableThreadLibraryCalls(module);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    TearDown(true);
  }
  return TRUE;
}

void WirePluginClasses() {
  std::lock_guard lock(gClassesMutex);
  if (gClassesRegistered) return;
  gClassesRegistered = true;
  RegisterModuleClasses();
}

void WireMainThread() {
  const DWORD loading = gLoadingThread;
  // A program that links the parts (tests) has no loading thread: its first wiring thread is.
  if (loading != 0 && loading != ::GetCurrentThreadId()) return;
  std::lock_guard lock(gWireMutex);
  if (gWired) return;
  gWired = true;
  if (loading == 0) gLoadingThread = ::GetCurrentThreadId();
  gApartment = std::make_unique<ostools::ComApartment>();
  // Downloads resume broken transfers from the start.
  http::SharedHttpClient()->SetResumeBrokenTransfer(true);
  workers::GlobalWorkerFactory();
}

void TearDown(bool underLoaderLock) {
  std::lock_guard lock(gWireMutex);
  ops::ReleaseNativeInstance();
  workers::ReleaseGlobalWorkerFactory(underLoaderLock);
  {
    std::lock_guard classesLock(gClassesMutex);
    ReleaseWebCallRegistry();
    gClassesRegistered = false;
  }
  // COM is left only by the thread that entered it.
  if (gApartment && ::GetCurrentThreadId() == gLoadingThread)
    gApartment.reset();
  else if (gApartment)
    (void)gApartment.release();
  gWired = false;
}

}  // namespace nimbrel::plugin

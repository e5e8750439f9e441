// A module built from the plug-in's lifetime and worker units: it starts a worker that keeps
// reporting and waiting for the main thread, so that a test can unload it while the worker is
// busy (the unload runs the same tear-down as the plug-in library's).
#include <windows.h>

#include "plugin/PluginLifetime.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::plugin {
void RegisterModuleClasses() {}
}  // namespace nimbrel::plugin

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  return nimbrel::plugin::PluginDllMain(module, reason, reserved);
}

// Starts the worker; every handled progress report increments *handled. Answers its thread id.
extern "C" DWORD __stdcall StartBusyWorker(volatile LONG* handled) {
  using namespace nimbrel::workers;
  nimbrel::plugin::WireMainThread();
  auto worker = GlobalWorkerList()->Add(L"busy", L"");
  worker->ExecuteWith([handled](const WorkerEvent& e) {
    if (e.kind == weProgress) ::InterlockedIncrement(handled);
    if (e.kind != weWork) return;
    while (!e.worker->CancellationPending()) e.worker->ReportProgressWait(1);
    e.worker->AcceptCancellation();
  });
  return worker->ThreadID();
}

// Exports of the framework's windows and message loop.
#include <string>

#include "Binders/KQWebLoginIntf.h"
#include "LibraryMain.h"
#include "corvane/CorvaneApi.h"
#include "forms/Form.h"
#include "shell/Quillon.h"
#include "windows/FrameworkWindows.h"

namespace {

std::string Ansi(const char* p) { return p ? p : ""; }

// A window that cannot be made reaches the host as an exception: the host cannot go on
// without it, and both modules share one C++ runtime. Every other error is logged and answered
// with the export's failure value.
template <typename T, typename F>
T WindowExport(const char* name, T failed, F&& body) {
  return win::GuardedLettingThrough<forms::EWindowCreateError>(name, failed, [&] {
    corvane::WireLibrary();
    return body();
  });
}

}  // namespace

extern "C" {

HWND __stdcall InitApplication(HWND appWindow, HINSTANCE mainInstance) {
  return corvane::GuardedExport("InitApplication", HWND{}, [&] {
    return windows::InitApplicationWindow(appWindow, mainInstance);
  });
}

HWND __stdcall GetMainHandle() {
  return corvane::GuardedExport("GetMainHandle", HWND{},
                                [] { return windows::FrameworkMainHandle(); });
}

HWND __stdcall InitMainForm(corvane::DBool bNeedShowMain, void* userContext,
                            corvane::TProcWebBrowserEventEx handler, void*) {
  return WindowExport("InitMainForm", HWND{}, [&] {
    return windows::OpenMainBrowserWindow(bNeedShowMain != 0, userContext, handler);
  });
}

// The engine's end of life belongs to the normal end of the loop only: the close handlers
// that end the process with TerminateProcess never come back here. The web-login module the
// library bound lets its client go after the engine (never from the loader's lock at unload).
void __stdcall AppRun() {
  corvane::GuardedExportVoid("AppRun", [] {
    windows::RunApplication();
    shell::GetQuillon().Engine().Shutdown();
    binders::UnloadKQWebLogin();
  });
}

void __stdcall AppTerminate() {
  corvane::GuardedExportVoid("AppTerminate", [] { windows::TerminateApplication(); });
}

int __stdcall FormShowModal(void* userContext, corvane::DBool bUseIE, const char* url,
                            corvane::TProcWebBrowserEventEx handler, IAppContext* context) {
  return WindowExport("FormShowModal", 0, [&] {
    return windows::ShowWebFormModal(userContext, bUseIE != 0, Ansi(url), handler, context);
  });
}

HWND __stdcall GetWebCoreForm(HWND caller, void* userContext, corvane::DBool bUseIE,
                              const char* url, corvane::TProcWebBrowserEventEx handler,
                              IControlParamsInf* params) {
  return WindowExport("GetWebCoreForm", HWND{}, [&] {
    return windows::OpenWebCoreForm(caller, userContext, bUseIE != 0, Ansi(url), handler, params);
  });
}

}  // extern "C"

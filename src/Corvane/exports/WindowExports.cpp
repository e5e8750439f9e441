// Exports of the framework's windows and message loop.
#include <string>

#include "CorvaneApi.h"
#include "FrameworkWindows.h"
#include "LibraryServices.h"
#include "Quillon.h"
#include "ShellWindows.h"

namespace {

// From the time the library loads, the frame object's start-up makes the library's own windows
// and the windows use the frame object's services.
const bool gWindowsInstalled = [] {
  SetWindowServices(&LibraryWindowServices());
  GetQuillon().SetWindows(&FrameworkShellWindows());
  return true;
}();

std::string Ansi(const char* p) { return p ? p : ""; }

}  // namespace

extern "C" {

HWND __stdcall InitApplication(HWND appWindow, HINSTANCE mainInstance) {
  return InitApplicationWindow(appWindow, mainInstance);
}

HWND __stdcall GetMainHandle() { return FrameworkMainHandle(); }

HWND __stdcall InitMainForm(corvane::DBool bNeedShowMain, void* userContext,
                            corvane::TProcWebBrowserEventEx handler, void*) {
  return OpenMainBrowserWindow(bNeedShowMain != 0, userContext, handler);
}

// The engine's end of life belongs to the normal end of the loop only: the close handlers
// that end the process with TerminateProcess never come back here.
void __stdcall AppRun() {
  RunApplication();
  GetQuillon().Engine().Shutdown();
}

void __stdcall AppTerminate() { TerminateApplication(); }

// The two window builders let their error reach the host (both modules share one runtime).
int __stdcall FormShowModal(void* userContext, corvane::DBool bUseIE, const char* url,
                            corvane::TProcWebBrowserEventEx handler, IAppContext* context) {
  return ShowWebFormModal(userContext, bUseIE != 0, Ansi(url), handler, context);
}

HWND __stdcall GetWebCoreForm(HWND caller, void* userContext, corvane::DBool bUseIE,
                              const char* url, corvane::TProcWebBrowserEventEx handler,
                              IControlParamsInf* params) {
  return OpenWebCoreForm(caller, userContext, bUseIE != 0, Ansi(url), handler, params);
}

}  // extern "C"

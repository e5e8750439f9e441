// Exports of the framework's windows and message loop.
// Not built yet: each answers as "no window".
#include "CorvaneApi.h"

extern "C" {
HWND __stdcall InitApplication(HWND appWindow, HINSTANCE) { return appWindow; }
HWND __stdcall GetMainHandle() { return nullptr; }
HWND __stdcall InitMainForm(corvane::DBool, void*, corvane::TProcWebBrowserEventEx, void*) {
  return nullptr;
}
void __stdcall AppRun() {}
void __stdcall AppTerminate() {}
int __stdcall FormShowModal(void*, corvane::DBool, const char*, corvane::TProcWebBrowserEventEx,
                            IAppContext*) {
  return 0;
}
HWND __stdcall GetWebCoreForm(HWND, void*, corvane::DBool, const char*,
                              corvane::TProcWebBrowserEventEx, IControlParamsInf*) {
  return nullptr;
}
}

// Exports of the frame object: start-up, contexts and the configuration store.
// Not built yet: each answers as "nothing there".
#include "CorvaneApi.h"

extern "C" {
corvane::DBool __stdcall InitWebCore(HWND, corvane::DBool, HINSTANCE, const char*) { return 0; }
corvane::DBool __stdcall RegContext(const char*, void*) { return 0; }
corvane::DBool __stdcall UnRegContext(const char*, void*) { return 0; }
void* __stdcall GetContext(const char*) { return nullptr; }
int __stdcall GetControlParams(const char*, const char*, const char*, const char*, char*) {
  return 0;
}
int __stdcall SetControlParams(const char*, const char*, const char*, const char*) { return 0; }
void __stdcall GetAppContext(IAppContext** out) {
  if (out) *out = nullptr;
}
}

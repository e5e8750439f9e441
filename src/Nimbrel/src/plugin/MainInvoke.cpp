#include "MainInvoke.h"

#include "NativeLog.h"
#include "Win/BoundaryGuard.h"

namespace nimbrel::plugin {
namespace {

// Holds a plain procedure and its data so that the host can call it as a method reference.
struct TThreadMethodObject {
  InvokeProc procedure;
  void* data;
};

// Called by the host on the thread it chose: a boundary.
void STDMETHODCALLTYPE InvokeThreadMethod(void* self) {
  win::GuardedVoid("TThreadMethodObject.Invoke", [&] {
    WriteNativeLog(" TThreadMethodObject.Invoke");
    auto* method = static_cast<TThreadMethodObject*>(self);
    method->procedure(method->data);
  });
}

}  // namespace

void MainInvoke(IWebContext* context, InvokeProc procedure, void* data, bool inMainThread) {
  TThreadMethodObject method{procedure, data};  // lives until the host returns
  WriteNativeLog(inMainThread ? "MainInvoke in InMainThread= -1" : "MainInvoke in InMainThread= 0");
  const HRESULT hr =
      context->Invoke(TWebMethod{&InvokeThreadMethod, &method}, inMainThread ? 1 : 0);
  WriteNativeLog("MainInvoke out");
  Check(hr);
}

}  // namespace nimbrel::plugin

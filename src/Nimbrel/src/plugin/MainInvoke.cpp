#include "MainInvoke.h"

#include "NativeLog.h"
#include "Win/BoundaryGuard.h"

namespace nimbrel::plugin {
namespace {

// Holds a plain procedure and its data so that the host can call it as a method reference.
struct TThreadMethodObject {
  InvokeProc procedure;
  void* data;
  NativeLogBatch* log;
};

// Called by the host on the thread it chose: a boundary.
void STDMETHODCALLTYPE InvokeThreadMethod(void* self) {
  win::GuardedVoid("TThreadMethodObject.Invoke", [&] {
    auto* method = static_cast<TThreadMethodObject*>(self);
    NativeLogLine(method->log, " TThreadMethodObject.Invoke");
    method->procedure(method->data);
  });
}

}  // namespace

void MainInvoke(IWebContext* context, InvokeProc procedure, void* data, bool inMainThread,
                NativeLogBatch* log) {
  TThreadMethodObject method{procedure, data, log};  // lives until the host returns
  NativeLogLine(log,
                inMainThread ? "MainInvoke in InMainThread= -1" : "MainInvoke in InMainThread= 0");
  if (log) log->Flush();  // what led to the hand-off is on disk before the handler runs
  const HRESULT hr =
      context->Invoke(TWebMethod{&InvokeThreadMethod, &method}, inMainThread ? 1 : 0);
  NativeLogLine(log, "MainInvoke out");
  Check(hr);
}

}  // namespace nimbrel::plugin

#pragma once
// Runs a procedure through the request's context: on the host's main thread while the calling
// (I/O) thread waits, or directly on the calling thread.
#include "NativeLog.h"
#include "WebApi.h"

namespace nimbrel::plugin {

using InvokeProc = void (*)(void* data);

// Raises WebError when the host refuses the hand-off. The procedure itself must not raise.
// With a batch, the log lines go to it (what it holds is written before the hand-off).
void MainInvoke(IWebContext* context, InvokeProc procedure, void* data, bool inMainThread,
                NativeLogBatch* log = nullptr);

}  // namespace nimbrel::plugin

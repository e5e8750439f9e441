#pragma once
// The engine library's exports as this module reaches them: bound from libcef.dll by the
// application's loader, or the stand-in engine's own functions inside the stand-in. The boundary
// layer's strings, lists and multimaps go through them, so the engine allocates and frees their
// memory. Set once before the first call across the boundary; read on any thread.
#include "engine/capi/CefExportsCapi.h"

namespace wrap {

const CefCapiExports& Exports();
void SetExports(const CefCapiExports& exports);

}  // namespace wrap

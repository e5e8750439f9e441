#pragma once
// The engine's exports as this library defines them (every one the application binds), and the
// table of them that the library's own boundary layer uses.
#include "engine/capi/CefExportsCapi.h"

extern "C" {
#define STANDIN_DECLARE_EXPORT(name, ret, params) ret name params;
CEF_CAPI_EXPORTS(STANDIN_DECLARE_EXPORT)
#undef STANDIN_DECLARE_EXPORT
}

namespace standin {

// The exports as a table (the boundary layer's strings go through them).
CefCapiExports OwnExports();

}  // namespace standin

#pragma once
#include "engine/CefEngineAbi.h"

namespace standin {
// The library's process-wide object factory (export "cef_engine_objects").
CefEngineObjects* EngineObjects();
}  // namespace standin

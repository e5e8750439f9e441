#pragma once
#include "engine/CefStandinControl.h"

namespace standin {
// The library's test-control object (export "cef_standin_control").
CefStandinControl* StandinControl();
}  // namespace standin

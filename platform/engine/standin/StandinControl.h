#pragma once
#include "engine/CefStandinControl.h"

namespace standin {
// The library's test-control object, published while the library is loaded.
CefStandinControl* StandinControl();
}  // namespace standin

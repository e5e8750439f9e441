#pragma once
// The window services of the library itself, on the frame object. Main thread only.
#include "windows/WindowServices.h"

namespace windows {

IWindowServices& LibraryWindowServices();

}  // namespace windows

#pragma once
// The window services of the library itself, on the frame object. Main thread only.
#include "WindowServices.h"

IWindowServices& LibraryWindowServices();

#pragma once
// The framework's windows as the frame object's start-up drives them. Main thread only.
#include "shell/WindowSeam.h"

namespace windows {

// The library's windows; installs the library's window services on first use.
shell::IShellWindows& FrameworkShellWindows();

}  // namespace windows

#pragma once
// The framework's own window opener: the hidden framework main window is a plain TMainForm,
// every browser window a TfrmSubBrowser. Main thread only.
#include "windows/WindowOpener.h"

namespace windows {

// The opener the library's wiring point installs.
IWindowOpener& BrowserWindowOpener();

}  // namespace windows

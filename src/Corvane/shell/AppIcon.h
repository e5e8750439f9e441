#pragma once
// The application icon, loaded from a file named by the configuration. The forms layer's
// application object shows it; main thread only.
#include <windows.h>

#include <string>

namespace shell {

// Loads the icon from `name` (more than two characters). A name that does not exist as given
// and has no drive (second character not ":") is taken relative to the folder above the host
// program's folder. 1 when loaded, 0 otherwise.
int SetAppIcon(const std::wstring& name);
// The icon loaded by SetAppIcon, or nullptr.
HICON AppIconHandle();
// Where SetAppIcon looks for `name`, given the host program's path.
std::wstring ResolveAppIconPath(const std::wstring& name, const std::wstring& programPath);

}  // namespace shell

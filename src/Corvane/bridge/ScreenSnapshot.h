#pragma once
// The page call ScreenSnapshot: a JPEG picture of a window or of the primary screen, taken from
// the display device context. Main thread.
#include <windows.h>

#include <string>

namespace bridge {

// The file to write: an empty name becomes a new GUID-named ".jpg" in the temporary folder, a
// name that is no full path (no ":" as second character) is placed in the temporary folder.
std::wstring SnapshotFileName(const std::wstring& requested);

// Captures `window`'s rectangle (the primary screen when `window` is null) into `file` with the
// JPEG quality (0-100). False when the picture could not be made or saved.
bool SaveScreenSnapshot(HWND window, const std::wstring& file, int quality);

}  // namespace bridge

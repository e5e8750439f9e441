#pragma once
// The logical drives as the sibling-product search sees them. Main thread.
#include <windows.h>

#include <string>
#include <vector>

namespace velmont::outside {

// The ready drives of the type (DRIVE_REMOVABLE, DRIVE_FIXED, DRIVE_CDROM) in the order the
// system lists them, as roots ("E:\"); "A:\" and "B:\" are always skipped. A drive is ready
// when its volume information can be read (critical-error boxes suppressed while asking).
std::vector<std::wstring> ReadyDrives(UINT driveType);

// The file version of a module: the "FileVersion" string of its first translation, cut to its
// first three "."-separated parts ("" when it has none).
std::wstring ModuleFileVersion(const std::wstring& path);

}  // namespace velmont::outside

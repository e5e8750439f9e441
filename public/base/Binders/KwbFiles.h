#pragma once
// The drives, files and INI values the sibling product's binders read. Any thread.
#include <windows.h>

#include <string>
#include <vector>

namespace binders {

// The ready drives of the type (DRIVE_REMOVABLE, DRIVE_FIXED, DRIVE_CDROM) in the order the
// system lists them, as roots ("E:\"); "A:\" and "B:\" are always skipped. A drive is ready
// when its volume information can be read (critical-error boxes suppressed while asking).
std::vector<std::wstring> ReadyDrives(UINT driveType);
// The first ready drive of the type on which `relative` exists (a file, or a folder when it
// ends with "\"); "" when none.
std::wstring DriveHolding(UINT driveType, const std::wstring& relative);

// The file version of a module: the "FileVersion" string of its first translation, cut to its
// first three "."-separated parts ("" when it has none).
std::wstring ModuleFileVersion(const std::wstring& path);

// Reads an INI value; false with the error text when the file is missing.
bool ReadIniValue(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                  std::wstring& value, std::wstring& error);
// The value, "" when the file or the value is missing.
std::wstring IniValue(const std::wstring& file, const wchar_t* section, const wchar_t* key);

}  // namespace binders

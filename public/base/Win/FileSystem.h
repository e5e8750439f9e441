#pragma once
// File-system helpers over the wide Win32 API.
#include <string>

namespace win {

bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// Creates the folder and every missing parent; true when the folder exists afterwards. A file
// in the folder's place is a failure (the system's last error says ERROR_ALREADY_EXISTS).
bool CreateFolderTree(const std::wstring& folder);
// Copies the folder's files and sub-folders into `to` (both with a trailing backslash),
// replacing files of the same name; false when a file could not be copied.
bool CopyFolderTree(const std::wstring& from, const std::wstring& to);
// The absolute form of a path ("." and ".." resolved, relative to the working folder); "" when
// the system cannot make one.
std::wstring FullPathName(const std::wstring& path);

}  // namespace win

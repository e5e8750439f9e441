#pragma once
// File-system helpers over the wide Win32 API.
#include <string>

namespace win {

bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// Creates the folder and every missing parent; true when the folder exists afterwards.
bool CreateFolderTree(const std::wstring& folder);

}  // namespace win

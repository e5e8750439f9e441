#include "Win/FileSystem.h"

#include <windows.h>

#include "Win/FolderEntries.h"
#include "Win/Handle.h"

namespace win {

bool FileExists(const std::wstring& path) {
  const DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
  const DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolderTree(const std::wstring& folder) {
  std::wstring path = folder;
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  if (path.empty()) return false;
  if (FolderExists(path)) return true;
  const size_t slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos && slash > 0) {
    const std::wstring parent = path.substr(0, slash);
    // Stop at a drive root ("C:") or a UNC prefix.
    if (parent.size() > 2 || (parent.size() == 2 && parent[1] != L':')) CreateFolderTree(parent);
  }
  if (::CreateDirectoryW(path.c_str(), nullptr)) return true;
  const DWORD error = ::GetLastError();
  // "Already exists" is success only when a folder is there (one made meanwhile by another
  // process): a file of that name must fail here, where the caller reports the folder, not at
  // the first file put into it.
  if (error == ERROR_ALREADY_EXISTS && FolderExists(path)) return true;
  ::SetLastError(error);
  return false;
}

bool CopyFolderTree(const std::wstring& from, const std::wstring& to) {
  if (!CreateFolderTree(to)) return false;
  bool all = true;
  ForEachEntry(from, [&](const WIN32_FIND_DATAW& data) {
    const std::wstring name = data.cFileName;
    if (IsFolderEntry(data)) {
      all = CopyFolderTree(from + name + L"\\", to + name + L"\\") && all;
    } else {
      all = ::CopyFileW((from + name).c_str(), (to + name).c_str(), FALSE) != FALSE && all;
    }
  });
  return all;
}

std::wstring FullPathName(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD n = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size) return {};
  full.resize(n);
  return full;
}

}  // namespace win

#pragma once
// The one walk over a folder's entries that the folder routines share: every entry except "."
// and "..", in listing order, each as its find data (name, attributes, size, times).
#include <windows.h>

#include <string>
#include <type_traits>

#include "Win/Handle.h"

namespace win {

inline bool IsDotsEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// A junction or symbolic link: what it points at lies outside the folder being walked.
inline bool IsLinkEntry(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

inline bool IsFolderEntry(const WIN32_FIND_DATAW& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Calls `visit` for every entry of the folder (with or without a trailing separator). A visitor
// answering bool stops the walk by answering false. False when the folder cannot be listed.
template <typename Visit>
bool ForEachEntry(const std::wstring& folder, Visit&& visit) {
  const bool separated = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
  WIN32_FIND_DATAW data;
  UniqueFind find(::FindFirstFileW((folder + (separated ? L"*" : L"\\*")).c_str(), &data));
  if (!find) return false;
  do {
    if (IsDotsEntry(data.cFileName)) continue;
    if constexpr (std::is_same_v<std::invoke_result_t<Visit&, const WIN32_FIND_DATAW&>, bool>) {
      if (!visit(data)) return true;
    } else {
      visit(data);
    }
  } while (::FindNextFileW(find.get(), &data));
  return true;
}

}  // namespace win

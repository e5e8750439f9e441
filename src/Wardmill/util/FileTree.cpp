/*
 * Walks folder trees to list, delete or copy them, and reads whole files. ListFiles passes links
 * over, so CopyTree copies none, and DeleteDirTree removes a link without going into it. A failed
 * entry does not end the work: DeleteDirTree traces it and goes on, while CopyTree returns the
 * source paths it could not copy.
 */
#include "util/FileTree.h"

#include <windows.h>

#include "Win/Ansi.h"
#include "Win/FileText.h"
#include "Win/FolderEntries.h"
#include "Win/Handle.h"
#include "util/DaemonLog.h"
#include "util/Folders.h"

namespace wardmill {
namespace {

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// "*" and "?" without regard to case.
bool MaskMatches(const wchar_t* name, const wchar_t* mask) {
  if (*mask == 0) return *name == 0;
  if (*mask == L'*') {
    // Tries the rest of the mask at each position, the current one first, so "*" can stand for
    // nothing. For "a.ini" and "*.ini" the rest fails at "a" and matches at ".". A mask "*.*"
    // matches only names with a dot.
    for (;; ++name) {
      if (MaskMatches(name, mask + 1)) return true;
      if (*name == 0) return false;
    }
  }
  // Must come before the "?" case, which would otherwise step past the end of the name.
  if (*name == 0) return false;
  if (*mask != L'?' &&
      !win::WideEqualsNoCase(std::wstring_view(name, 1), std::wstring_view(mask, 1))) {
    return false;
  }
  return MaskMatches(name + 1, mask + 1);
}

void DeleteTreeReporting(const std::wstring& folder) {
  const std::wstring base = WithTrailingBackslash(folder);
  win::ForEachEntry(base, [&](const WIN32_FIND_DATAW& data) {
    const std::wstring path = base + data.cFileName;
    const bool isFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    if (isFolder && !IsLink(data.dwFileAttributes)) {
      DeleteTreeReporting(path + L"\\");
      return;
    }
    const auto remove = [&] {
      return isFolder ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str());
    };
    // Attributes are only made normal for an entry that refuses (a read-only one): one call
    // less per file when a large unpacked package goes.
    bool ok = remove();
    if (!ok && ::GetLastError() == ERROR_ACCESS_DENIED) {
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      ok = remove();
    }
    if (!ok) Trace(Fmt(L"删除文件 %s 失败.", {path}));
  });
  // Comes last, since only an empty folder can be removed: one entry left behind makes this fail
  // too, and likewise for every folder above it up to the one asked for.
  if (!::RemoveDirectoryW(WithoutTrailingBackslash(base).c_str())) {
    Trace(Fmt(L"删除文件夹 %s 失败.", {base}));
  }
}

}  // namespace

void ListFiles(const std::wstring& folder, std::vector<std::wstring>& list,
               const std::wstring& mask) {
  const std::wstring base = WithTrailingBackslash(folder);
  // Subfolders are only noted here and walked afterwards; otherwise their files would fall between
  // those of this folder.
  std::vector<std::wstring> subfolders;
  win::ForEachEntry(base, [&](const WIN32_FIND_DATAW& data) {
    if (IsLink(data.dwFileAttributes)) return;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      subfolders.push_back(base + data.cFileName);
    } else if (MaskMatches(data.cFileName, mask.c_str())) {
      list.push_back(base + data.cFileName);
    }
  });
  for (const auto& sub : subfolders) ListFiles(sub, list, mask);
}

void DeleteDirTree(const std::wstring& folder) {
  if (folder.empty()) return;
  const DWORD attributes = ::GetFileAttributesW(WithoutTrailingBackslash(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (IsLink(attributes)) {
    // The folder itself is a link: remove the link, leave what it points to.
    ::RemoveDirectoryW(WithoutTrailingBackslash(folder).c_str());
    return;
  }
  DeleteTreeReporting(folder);
}

void ClearDir(const std::wstring& folder, bool recursive) {
  if (folder.empty()) return;
  win::DeleteFolderContents(folder, recursive);
}

std::vector<std::wstring> CopyTree(const std::wstring& source, const std::wstring& target,
                                   const std::vector<std::wstring>& skip) {
  const std::wstring from = WithTrailingBackslash(source);
  const std::wstring to = WithTrailingBackslash(target);
  // The source is made too, so a missing one gives an empty list and no failures.
  ForceDirs(from);
  ForceDirs(to);
  std::vector<std::wstring> files, failed;
  ListFiles(from, files);
  // ListFiles gives a folder's files together: its target folder is made once for all of them.
  std::wstring madeFolder;
  for (const auto& file : files) {
    bool skipped = false;
    for (const auto& s : skip) skipped = skipped || win::WideEqualsNoCase(s, file);
    if (skipped) continue;
    // With from "C:\a\" of 5 characters, "C:\a\b\c.txt" leaves "b\c.txt" to put behind the target.
    const std::wstring dest = to + file.substr(from.size());
    const std::wstring destFolder = dest.substr(0, dest.find_last_of(L'\\'));
    if (destFolder != madeFolder) {
      if (!ForceDirs(destFolder)) {
        // madeFolder stays as it was, so the folder is tried again for its next file and each file
        // that fails is listed.
        failed.push_back(file);
        continue;
      }
      madeFolder = destFolder;
    }
    if (!::CopyFileW(file.c_str(), dest.c_str(), FALSE)) failed.push_back(file);
  }
  return failed;
}

std::string ReadFileText(const std::wstring& path) {
  win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return {};
  LARGE_INTEGER size{};
  // An empty result stands for a missing, unreadable, too large or empty file alike. The bound
  // keeps the size within the DWORD that ReadFile takes.
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return {};
  std::string bytes(size_t(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file needs no read; a read that comes back short counts as a failure, so no partial
  // text is returned.
  if (!bytes.empty() &&
      (!::ReadFile(file.get(), bytes.data(), DWORD(bytes.size()), &read, nullptr) ||
       read != bytes.size())) {
    return {};
  }
  return bytes;
}

}  // namespace wardmill

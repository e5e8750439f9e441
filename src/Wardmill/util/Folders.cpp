/*
 * Gathers the system's folders and the program's own path into one Folders value, and supplies the
 * text helpers that paths are built and compared with. OfSystem fills the fields once, and the
 * member functions derive further paths from them by joining text, without asking the system
 * again. Apart from ForceDirs, which may create folders, the code here changes nothing on disk.
 */
#include "util/Folders.h"

#include <windows.h>

#include <shlwapi.h>

#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/ModulePath.h"

namespace wardmill {
namespace {

// The system folders are read into buffers of this size, as the system reports them.
constexpr UINT kFolderBuffer = 256;

}  // namespace

Folders Folders::OfSystem(std::wstring importantFolderName) {
  Folders f;
  wchar_t buffer[MAX_PATH + 1] = {};
  // Keeps the first two characters, so "C:\Windows\system32" gives "C:"; when the call fails the
  // drive stays empty.
  if (::GetSystemDirectoryW(buffer, MAX_PATH + 1)) f.systemDrive.assign(buffer, 2);
  wchar_t windows[kFolderBuffer] = {};
  ::GetWindowsDirectoryW(windows, kFolderBuffer);
  f.windowsFolder = WithTrailingBackslash(windows);
  f.windowsDrive = f.windowsFolder.substr(0, 2);
  wchar_t system[kFolderBuffer] = {};
  ::GetSystemDirectoryW(system, kFolderBuffer);
  f.systemFolder = WithTrailingBackslash(system);
  f.programPath = win::ModulePath(nullptr);
  f.importantName = std::move(importantFolderName);
  return f;
}

std::wstring Folders::ProgramFolder() const { return text::FolderOf(programPath); }
std::wstring Folders::LogPath() const { return ChangeExtension(programPath, L".log"); }
std::wstring Folders::TracePath() const { return ChangeExtension(programPath, L"_1.log"); }

std::wstring ChangeExtension(const std::wstring& path, const std::wstring& extension) {
  const size_t slash = path.find_last_of(L'\\');
  const size_t dot = path.find_last_of(L'.');
  // A dot before the last backslash belongs to a folder: "C:\a.b\tool" with ".log" becomes
  // "C:\a.b\tool.log", not "C:\a.log".
  const bool hasDot = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (hasDot ? path.substr(0, dot) : path) + extension;
}

std::optional<std::wstring> CombinePath(const std::wstring& folder, const std::wstring& name) {
  wchar_t buffer[MAX_PATH + 1] = {};
  if (!::PathCombineW(buffer, folder.empty() ? nullptr : folder.c_str(),
                      name.empty() ? nullptr : name.c_str())) {
    return std::nullopt;
  }
  return std::wstring(buffer);
}

std::wstring WithTrailingBackslash(const std::wstring& path) {
  return !path.empty() && path.back() == L'\\' ? path : path + L"\\";
}

std::wstring WithoutTrailingBackslash(const std::wstring& path) {
  return !path.empty() && path.back() == L'\\' ? path.substr(0, path.size() - 1) : path;
}

bool ForceDirs(const std::wstring& folder) {
  const std::wstring path = WithoutTrailingBackslash(folder);
  // "C:\" is trimmed to "C:", which cannot be created, so the answer is whether the root exists.
  if (path.size() <= 2) return win::FolderExists(WithTrailingBackslash(path));
  return win::CreateFolderTree(path);
}

std::wstring ReplaceNoCase(const std::wstring& text, const std::wstring& from,
                           const std::wstring& to) {
  // An empty `from` would match at every position without moving `i`, and the loop would never
  // end.
  if (from.empty()) return text;
  std::wstring out;
  size_t i = 0;
  while (i < text.size()) {
    if (i + from.size() <= text.size() &&
        win::WideEqualsNoCase(std::wstring_view(text).substr(i, from.size()), from)) {
      // The inserted text is not searched again, so a `to` that contains `from` does not grow
      // without end.
      out += to;
      i += from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::wstring UpperText(std::wstring text) {
  if (!text.empty()) ::CharUpperBuffW(text.data(), DWORD(text.size()));
  return text;
}

}  // namespace wardmill

/*
 * Finds the framework library on disk and resolves exports from it. FrameworkLibraryPath picks the
 * file and remembers a hit; LoadFrameworkProc takes that path, loads the module and looks up one
 * name. ProcSlot::Get chains the two.
 */
#include "framework/FrameworkLibrary.h"

#include <windows.h>

#include <mutex>

#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/ModulePath.h"

namespace velmont::framework {
namespace {

std::mutex gPathLock;
std::wstring gCachedPath;  // guarded by gPathLock

}  // namespace

// The folder must end in a backslash because the names are appended directly: "C:\App\" gives
// "C:\App\Corvane.dll".
std::vector<std::wstring> FrameworkLibraryCandidates(const std::wstring& programFolder) {
  return {programFolder + L"Corvane.dll", L"C:\\Tamberk\\CommonFiles\\CefLib\\Corvane.dll",
          programFolder + L"CefLib\\Corvane.dll", L"C:\\Tamberk\\CefLib\\Corvane.dll"};
}

std::optional<std::wstring> FindFrameworkLibrary(const std::wstring& programFolder) {
  for (const std::wstring& path : FrameworkLibraryCandidates(programFolder)) {
    if (win::FileExists(path)) return path;
  }
  return std::nullopt;
}

std::wstring FrameworkLibraryPath() {
  // Held during the search as well, so threads that arrive together do not search twice once a
  // file is found.
  std::lock_guard lock(gPathLock);
  if (!gCachedPath.empty()) return gCachedPath;
  const std::wstring folder = text::FolderOf(win::ModulePath(nullptr));
  if (auto found = FindFrameworkLibrary(folder)) {
    gCachedPath = *found;
    return gCachedPath;
  }
  // Not cached, so a library that appears later can still be found; the path also gives the load
  // error something to name.
  return FrameworkLibraryCandidates(folder).back();
}

void* LoadFrameworkProc(const std::wstring& path, const char* exportName) {
  const HMODULE module = ::LoadLibraryW(path.c_str());  // kept for the life of the process
  if (!module) throw EFrameworkLoad(win::WideToAnsi(path + L"未找到！"));
  void* proc = reinterpret_cast<void*>(::GetProcAddress(module, exportName));
  if (!proc) {
    throw EFrameworkLoad(
        win::WideToAnsi(path + L"的函数" + win::AnsiToWide(exportName) + L"未找到！"));
  }
  return proc;
}

}  // namespace velmont::framework

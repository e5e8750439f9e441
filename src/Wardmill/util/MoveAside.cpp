/*
 * Gets a file out of the way in two moves: a rename beside itself, then a move into the aside
 * folder. Names are made unique against what is on disk just before each move, and a failed second
 * move is undone by a third.
 */
#include "util/MoveAside.h"

#include <windows.h>

#include "Text/PathText.h"
#include "util/DaemonLog.h"
#include "util/FileOps.h"
#include "util/Folders.h"

namespace wardmill {
namespace {

bool PathExists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::wstring UniqueName(const std::wstring& base, const std::wstring& suffix) {
  std::wstring name = base + suffix;
  // With base "a" and suffix ".delete", the names tried are "a.delete", "a_1.delete", "a_2.delete"
  // and so on.
  for (unsigned n = 1; PathExists(name); ++n) name = base + L"_" + std::to_wstring(n) + suffix;
  return name;
}

AsideResult MoveFileToDeletedDir(FileOps& files, const std::wstring& file,
                                 const std::wstring& folder, const std::wstring& moveFailFormat) {
  // A missing file counts as success, since its place is already free.
  if (!PathExists(file)) return {true, {}};
  files.CreateFolder(folder);
  const std::wstring stamped = UniqueName(file + NowStamp(), L".delete");
  if (!files.Move(file, stamped)) {
    // Read before logging, which could overwrite the thread's last error.
    const DWORD error = ::GetLastError();
    Log(Fmt(L"RenameFile Fail, [src:%s,dest:%s,LastError: %d]",
            {file, stamped, std::to_wstring(error)}));
    return {};
  }
  // Built from the original name, so the target carries one stamp instead of two.
  const std::wstring target =
      UniqueName(WithTrailingBackslash(folder) + text::FileNameOf(file) + NowStamp(), L".delete");
  if (!files.Move(stamped, target)) {
    const DWORD error = ::GetLastError();
    Log(Fmt(moveFailFormat, {stamped, target, std::to_wstring(error)}));
    // Put the file back under its own name: nothing may be left only under a stamped name.
    if (!files.Move(stamped, file)) {
      Log(Fmt(L"MoveFile Fail, [src:%s,dest:%s]", {stamped, file}));
    }
    return {};
  }
  return {true, target};
}

}  // namespace wardmill

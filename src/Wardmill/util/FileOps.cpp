/*
 * Passes each file operation to one system call or helper and keeps no state between calls, so the
 * single object from RealFileOps can serve every caller. A failure is returned and not retried
 * here.
 */
#include "util/FileOps.h"

#include <windows.h>

#include "Win/AtomicFile.h"
#include "Win/Handle.h"
#include "util/FileTree.h"
#include "util/Folders.h"

namespace wardmill {

bool FileOps::CreateFolder(const std::wstring& folder) { return ForceDirs(folder); }

bool FileOps::Copy(const std::wstring& from, const std::wstring& to) {
  return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

bool FileOps::Move(const std::wstring& from, const std::wstring& to) {
  // Without the replace and copy flags, an existing target or another volume makes the move fail.
  // Write-through returns only once the move has reached the disk.
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool FileOps::Delete(const std::wstring& file) { return ::DeleteFileW(file.c_str()) != FALSE; }

bool FileOps::RemoveFolder(const std::wstring& folder) {
  return ::RemoveDirectoryW(WithoutTrailingBackslash(folder).c_str()) != FALSE;
}

bool FileOps::Flush(const std::wstring& file) {
  // Flushing needs write access. OPEN_EXISTING makes a missing file a failure instead of creating
  // an empty one.
  win::UniqueFile handle(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return handle && ::FlushFileBuffers(handle.get()) != FALSE;
}

bool FileOps::SetNormal(const std::wstring& path) {
  return ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL) != FALSE;
}

bool FileOps::WriteWhole(const std::wstring& path, std::string_view bytes) {
  return win::WriteFileAtomic(path, bytes);
}

void FileOps::DeleteTree(const std::wstring& folder) { DeleteDirTree(folder); }

FileOps& RealFileOps() {
  static FileOps ops;
  return ops;
}

}  // namespace wardmill

/*
 * Replaces a file by filling a uniquely named temporary one and renaming it over the target. The
 * whole-buffer overload hands its bytes as one piece to the streaming one, which flushes, closes,
 * then renames.
 */
#include "Win/AtomicFile.h"

#include <windows.h>

#include <atomic>
#include <climits>

#include "Win/Handle.h"

namespace win {
namespace {

// A name no other writer in any process uses at the same time.
std::wstring TemporaryNameFor(const std::wstring& path) {
  // The id separates processes, the counter calls within one: the third call in process 1234 for
  // a.txt gives a.txt.1234.3.tmp.
  static std::atomic<unsigned> counter{0};
  return path + L"." + std::to_wstring(::GetCurrentProcessId()) + L"." +
         std::to_wstring(++counter) + L".tmp";
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit length, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : DWORD(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool WriteFileAtomic(const std::wstring& path, std::string_view bytes) {
  return WriteFileAtomic(path, [bytes](const AtomicFileSink& sink) { return sink(bytes); });
}

bool WriteFileAtomic(const std::wstring& path,
                     const std::function<bool(const AtomicFileSink& sink)>& produce) {
  const std::wstring temporary = TemporaryNameFor(path);
  bool written = false;
  {
    // Opened without sharing, so the block must close it before the rename.
    UniqueFile file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    bool piecesWritten = true;
    const AtomicFileSink sink = [&](std::string_view piece) {
      // After one failure later pieces are skipped, and the target stays even if produce ignores
      // the answer.
      piecesWritten = piecesWritten && WriteAll(file.get(), piece);
      return piecesWritten;
    };
    written = produce(sink) && piecesWritten && ::FlushFileBuffers(file.get());
  }
  if (written && ::MoveFileExW(temporary.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  // Saved because DeleteFileW may overwrite it.
  const DWORD error = ::GetLastError();
  ::DeleteFileW(temporary.c_str());
  ::SetLastError(error);
  return false;
}

}  // namespace win

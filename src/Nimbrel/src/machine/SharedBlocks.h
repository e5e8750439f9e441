#pragma once
// The blocks through which a download or a silent install is followed by other processes: a
// download block holds one JSON status as UTF-16 text, an install block name-value pairs as
// system-code-page text, each with a terminating zero. The block has no lock: a writer replaces
// the whole text and then sets the block's event; a reader never reads past the block.
//
// A block object is used by one thread at a time.
#include <windows.h>

#include <string>

#include "Win/Handle.h"
#include "Win/ShareMemFile.h"

namespace nimbrel::machine {

using SharedBlock = Microsoft::WRL::ComPtr<win::IShareMemoryFile>;

constexpr DWORD kDownloadBlockBytes = 10240;
constexpr DWORD kInstallBlockBytes = 1024;

// Opens (creates zero-filled when new) the block for reading and writing; nullptr, traced, when
// the system refuses it (a name too long, say).
SharedBlock OpenSharedBlock(const std::wstring& name, DWORD bytes);

std::wstring ReadWideText(win::IShareMemoryFile* block);
// False, and the block unchanged, when the text with its zero does not fit.
bool WriteWideText(win::IShareMemoryFile* block, const std::wstring& text);
std::string ReadAnsiText(win::IShareMemoryFile* block);
bool WriteAnsiText(win::IShareMemoryFile* block, const std::string& text);

// A process that another process published by its id, opened to be waited for. A process that
// no longer exists is known to have ended; one that exists but cannot be opened (another user's,
// say) cannot be waited for.
class FollowedProcess {
 public:
  explicit FollowedProcess(DWORD processId);
  bool Ended() const { return ended_; }
  bool CanWait() const { return bool(process_); }
  HANDLE Handle() const { return process_.get(); }

  enum class Wake { Changed, Ended, TimedOut };
  // Waits up to `ms` for the block's change event or the process's end (whichever comes first;
  // the change event is consumed).
  Wake WaitForChange(win::IShareMemoryFile* block, DWORD ms);

 private:
  win::UniqueHandle process_;
  bool ended_ = false;
};

}  // namespace nimbrel::machine

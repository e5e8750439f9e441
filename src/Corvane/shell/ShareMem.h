#pragma once
// A named block of memory shared between processes (5,248,080 bytes, paging-file backed), with
// the named mutex "LOCK_" + name that guards it and the named event "EVT_" + name with which
// the answering side signals its answer. Records start at offset 0 and are read and written
// through byte offsets. One thread uses an object at a time (the thread of the window that
// handles the exchange, or the render thread for reply blocks).
#include <windows.h>

#include <cstddef>
#include <string>

#include "Win/Handle.h"

namespace shell {

class TShareMem {
 public:
  static constexpr std::size_t kBlockSize = 5248080;

  // Creates or opens the mutex (not owned) and the event (not signalled); the block itself is
  // opened by OpenMap. Names are ANSI.
  TShareMem(const std::string& sShareMemKey, bool bManualResetEvent);
  ~TShareMem() { Destroy(); }
  TShareMem(const TShareMem&) = delete;
  TShareMem& operator=(const TShareMem&) = delete;

  // Opens the block, creating it when no process has it yet; only the creator zero-fills it.
  // True when the view is (or already was) mapped; otherwise FsErr tells why.
  bool OpenMap();
  // The view, or nullptr before OpenMap succeeded.
  unsigned char* pData() const { return static_cast<unsigned char*>(view_.get()); }
  // True when the mutex was acquired within the time-out; a mutex abandoned by a process that
  // ended while holding it counts as acquired (the block may then hold a half-written record).
  bool LockMap(DWORD iTimeOut);
  void unLockMap();
  void SetKqEvent();
  void ReSetKqEvent();
  // True only when the event was signalled within the time-out.
  bool WaitEvent(DWORD iTimeOut);
  // Releases a mutex still held, unmaps the view and closes every handle.
  void Destroy();

  bool IsCreater() const { return FIsCreater; }
  const std::wstring& FsErr() const { return err_; }
  const std::string& Name() const { return FshareMemName; }

 private:
  void AppendSystemError(const wchar_t* prefix, DWORD code);

  std::string FshareMemName;
  win::UniqueView view_;
  win::UniqueHandle hmapping;
  win::UniqueHandle hmapmutex;
  win::UniqueHandle hEvent;
  bool FIsCreater = false;
  int lockDepth_ = 0;  // acquisitions not yet released by this object
  std::wstring err_;
};

}  // namespace shell

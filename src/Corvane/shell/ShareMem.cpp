/*
 * Creates or opens a named mutex, event and memory block and wraps their use. The constructor
 * makes the mutex and event, OpenMap maps the block later, and LockMap and unLockMap bracket
 * access to the data. A mutex or event that could not be created leaves an empty handle, which the
 * methods test before using it.
 */
#include "shell/ShareMem.h"

#include <cstring>

#include "Win/SystemMessage.h"

namespace shell {

TShareMem::TShareMem(const std::string& key, bool manualResetEvent) : FshareMemName(key) {
  hmapmutex.reset(::CreateMutexA(nullptr, FALSE, ("LOCK_" + key).c_str()));
  hEvent.reset(::CreateEventA(nullptr, manualResetEvent, FALSE, ("EVT_" + key).c_str()));
}

void TShareMem::AppendSystemError(const wchar_t* prefix, DWORD code) {
  err_ += prefix + (L"[" + std::to_wstring(code) + L"]：" + win::SystemText(code));
}

bool TShareMem::OpenMap() {
  err_.clear();
  if (hmapping) return true;
  // One call opens the block when it exists and creates it otherwise; whether this object
  // created it is told by the system, so a block another process created in the meantime is
  // opened with its contents.
  hmapping.reset(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      DWORD(kBlockSize), FshareMemName.c_str()));
  const DWORD code = ::GetLastError();
  FIsCreater = hmapping && code != ERROR_ALREADY_EXISTS;
  // Prefix for a failure message, cleared again on success: error 5 while creating gives
  // 创建共享内存错误1[5]： followed by the system's text.
  err_ = hmapping && !FIsCreater ? L"打开" : L"创建";
  if (!hmapping) {
    AppendSystemError(L"共享内存错误1", code);
    return false;
  }
  view_.reset(::MapViewOfFile(hmapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!view_) {
    AppendSystemError(L"共享内存错误2", ::GetLastError());
    // The mapping is dropped too, since the early return above would otherwise report success with
    // no view.
    hmapping.reset();
    return false;
  }
  if (FIsCreater) std::memset(view_.get(), 0, kBlockSize);
  err_.clear();
  return true;
}

bool TShareMem::LockMap(DWORD timeout) {
  if (!hmapmutex) return false;
  const DWORD r = ::WaitForSingleObject(hmapmutex.get(), timeout);
  if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return false;
  ++lockDepth_;
  return true;
}

void TShareMem::unLockMap() {
  if (lockDepth_ > 0 && ::ReleaseMutex(hmapmutex.get())) --lockDepth_;
}

void TShareMem::SetKqEvent() {
  if (hEvent) ::SetEvent(hEvent.get());
}

void TShareMem::ReSetKqEvent() {
  if (hEvent) ::ResetEvent(hEvent.get());
}

bool TShareMem::WaitEvent(DWORD timeout) {
  return hEvent && ::WaitForSingleObject(hEvent.get(), timeout) == WAIT_OBJECT_0;
}

void TShareMem::Destroy() {
  // One thread can acquire a mutex repeatedly and owes one release for each, so this loop must run
  // on the locking thread before the handle closes.
  for (; lockDepth_ > 0; --lockDepth_) ::ReleaseMutex(hmapmutex.get());
  view_.reset();
  hmapping.reset();
  hmapmutex.reset();
  hEvent.reset();
}

}  // namespace shell

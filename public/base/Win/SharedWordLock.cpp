#include "Win/SharedWordLock.h"

namespace win {
namespace {

// How often a waiter looks whether the holder process still runs: a holder that died inside
// its critical section would otherwise keep every other writer waiting for the whole time-out.
constexpr DWORD kHolderCheckMs = 50;
// Busy yields before a waiter starts sleeping: a holder normally leaves within microseconds.
constexpr int kYields = 64;

bool ProcessEnded(DWORD pid) {
  win::UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
  if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  return ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

}  // namespace

SharedWordLock::SharedWordLock(const std::wstring& name) {
  mapping_.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(LONG), name.c_str()));
  if (!mapping_) return;
  view_.reset(::MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LONG)));
  word_ = static_cast<volatile LONG*>(view_.get());
}

bool SharedWordLock::Acquire(DWORD waitMs) {
  if (!word_) return false;
  const LONG self = LONG(::GetCurrentProcessId());
  const ULONGLONG start = ::GetTickCount64();
  ULONGLONG nextCheck = start + kHolderCheckMs;
  for (int attempt = 0;; ++attempt) {
    const LONG holder = ::InterlockedCompareExchange(word_, self, 0);
    if (holder == 0) return true;
    // Our own id can only be left over (callers serialise their threads): a thread of this
    // process was ended inside its critical section, or an ended process had the same id.
    if (holder == self) return true;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= nextCheck) {
      nextCheck = now + kHolderCheckMs;
      if (ProcessEnded(DWORD(holder)) &&
          ::InterlockedCompareExchange(word_, self, holder) == holder) {
        return true;
      }
    }
    if (now - start >= waitMs) return false;
    if (attempt < kYields) {
      ::SwitchToThread();
    } else {
      ::Sleep(1);
    }
  }
}

void SharedWordLock::Release() {
  if (word_) ::InterlockedExchange(word_, 0);
}

}  // namespace win

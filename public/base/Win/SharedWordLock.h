#pragma once
// A lock shared by every process that names it: one word in a small named shared block, taken
// with an interlocked exchange. Taking and releasing a free lock makes no system call, unlike a
// named mutex, whose every wait and release is a round trip to the object manager (under Wine
// to its server, several times a bare event signal). Meant for short critical sections such as
// appending one line to a file. Only one thread of a process may hold or wait for it at a time:
// callers serialise their own threads first (the word records the holding process, not the
// thread).
#include <windows.h>

#include <string>

#include "Win/Handle.h"

namespace win {

class SharedWordLock {
 public:
  // Creates or opens the block `name` (a kernel object name, no backslashes).
  explicit SharedWordLock(const std::wstring& name);
  SharedWordLock(const SharedWordLock&) = delete;
  SharedWordLock& operator=(const SharedWordLock&) = delete;

  // True when taken within waitMs. A lock whose holder process has ended is taken over. False
  // also when the block could not be made: the caller then goes on unlocked.
  bool Acquire(DWORD waitMs);
  void Release();

 private:
  win::UniqueHandle mapping_;
  win::UniqueView view_;
  volatile LONG* word_ = nullptr;  // id of the holding process; 0 = free
};

// Holds a SharedWordLock for a scope when it could be taken.
class SharedWordLockHold {
 public:
  SharedWordLockHold(SharedWordLock& lock, DWORD waitMs)
      : lock_(lock), held_(lock.Acquire(waitMs)) {}
  ~SharedWordLockHold() {
    if (held_) lock_.Release();
  }
  SharedWordLockHold(const SharedWordLockHold&) = delete;
  SharedWordLockHold& operator=(const SharedWordLockHold&) = delete;

 private:
  SharedWordLock& lock_;
  bool held_;
};

}  // namespace win

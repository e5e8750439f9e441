/*
 * Opens named shared memory blocks, copies zero-terminated text into and out of them, and waits
 * for a block to change or a process to end. A writer stores the whole text with its zero and then
 * signals the block, which wakes a WaitForChange on that block; the waiter learns only that
 * something changed and reads the text itself. The readers stop at the first zero or at the
 * block's size, whichever comes first.
 */
#include "SharedBlocks.h"

#include <cstring>

#include "Text/Utf.h"
#include "workers/TraceLog.h"

namespace nimbrel::machine {

SharedBlock OpenSharedBlock(const std::wstring& name, DWORD bytes) {
  try {
    return win::NewShareMemoryFile(name, win::kShareMemRead | win::kShareMemWrite, bytes);
  } catch (const std::exception& e) {
    workers::TraceError(L"[TNativeMethod.OpenSharedBlock]" + name + L": " +
                        text::Utf8ToWide(e.what()));
    return nullptr;
  }
}

std::wstring ReadWideText(win::IShareMemoryFile* block) {
  // Volatile, because another process may write the block while the loop runs, so the characters
  // must be fetched from memory as they are needed.
  const auto* chars = static_cast<const volatile wchar_t*>(block->Memory());
  const size_t capacity = block->Size() / sizeof(wchar_t);
  std::wstring text;
  for (size_t i = 0; i < capacity && chars[i] != 0; ++i) text += wchar_t(chars[i]);
  return text;
}

bool WriteWideText(win::IShareMemoryFile* block, const std::wstring& text) {
  const size_t capacity = block->Size() / sizeof(wchar_t);
  // The extra one is the terminating zero: a block of 10240 bytes has room for 5120 wchar_t, so
  // 5119 characters fit and 5120 do not.
  if (text.size() + 1 > capacity) return false;
  auto* chars = static_cast<wchar_t*>(block->Memory());
  std::memcpy(chars, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  block->Signal();
  return true;
}

std::string ReadAnsiText(win::IShareMemoryFile* block) {
  const auto* chars = static_cast<const volatile char*>(block->Memory());
  std::string text;
  for (size_t i = 0; i < block->Size() && chars[i] != 0; ++i) text += char(chars[i]);
  return text;
}

bool WriteAnsiText(win::IShareMemoryFile* block, const std::string& text) {
  if (text.size() + 1 > block->Size()) return false;
  std::memcpy(block->Memory(), text.c_str(), text.size() + 1);
  block->Signal();
  return true;
}

FollowedProcess::FollowedProcess(DWORD processId) {
  // Id 0 leaves neither a handle nor a known end, so WaitForChange then waits on the block alone.
  if (processId == 0) return;
  process_.reset(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  // No such process: it has ended. (Access denied means it lives but cannot be waited for.)
  if (!process_) ended_ = ::GetLastError() == ERROR_INVALID_PARAMETER;
}

FollowedProcess::Wake FollowedProcess::WaitForChange(win::IShareMemoryFile* block, DWORD ms) {
  if (ended_) return Wake::Ended;
  HANDLE waits[2];
  DWORD count = 0;
  if (process_) waits[count++] = process_.get();
  if (block) waits[count++] = block->EventHandle();
  if (count == 0) {
    ::Sleep(ms);
    return Wake::TimedOut;
  }
  // The process goes in first because the wait reports the lowest signalled index: when both are
  // signalled, the answer is Ended and the change is not reported.
  const DWORD woke = ::WaitForMultipleObjects(count, waits, FALSE, ms);
  if (process_ && woke == WAIT_OBJECT_0) {
    // Remembered, so that later calls return Ended at once without waiting.
    ended_ = true;
    return Wake::Ended;
  }
  // The block is the last handle put in: index 0 when there is no process handle, index 1 when
  // there is one.
  if (woke == WAIT_OBJECT_0 + count - 1 && block) {
    ::ResetEvent(block->EventHandle());
    return Wake::Changed;
  }
  return Wake::TimedOut;
}

}  // namespace nimbrel::machine

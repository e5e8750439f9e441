#pragma once
// Records of this process whose addresses travel in window messages (a URL, a window record,
// a script, an output buffer). A message handler accepts an address only while the sender keeps
// it registered, and never reads or writes beyond its registered size: a stray message from
// another process, or one with a stale address, is refused instead of crashing the process.
// Any thread may register; handlers look up on the window's thread.
#include <cstddef>
#include <optional>

class ScopedRecord {
 public:
  ScopedRecord(const void* address, std::size_t size);
  ~ScopedRecord();
  ScopedRecord(const ScopedRecord&) = delete;
  ScopedRecord& operator=(const ScopedRecord&) = delete;

 private:
  const void* address_;
};

// The registered size of the record at `address`, or nullopt when it is not registered.
std::optional<std::size_t> RegisteredRecordSize(const void* address);

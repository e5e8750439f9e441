#pragma once
// Records of the library whose addresses travel in window messages (a URL, a window record, a
// script, an output buffer). While the sender keeps one registered, a message handler never
// reads or writes beyond its registered size (windows/MessageMemory.h); addresses from other
// modules are bounded by their readable memory only. Any thread may register; handlers look up
// on the window's thread.
#include <cstddef>
#include <optional>

namespace windows {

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

}  // namespace windows

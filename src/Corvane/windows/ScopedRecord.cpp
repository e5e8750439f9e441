/*
 * Keeps a process-wide, mutex-guarded table of record addresses and sizes: a ScopedRecord adds an
 * entry when built and removes one when destroyed, and lookups match the exact start address.
 */
#include "windows/ScopedRecord.h"

#include <map>
#include <mutex>

namespace windows {

namespace {

struct Registry {
  std::mutex lock;
  std::multimap<const void*, std::size_t> records;  // one address may be registered twice
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

}  // namespace

ScopedRecord::ScopedRecord(const void* address, std::size_t size) : address_(address) {
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  TheRegistry().records.emplace(address, size);
}

ScopedRecord::~ScopedRecord() {
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  auto it = TheRegistry().records.find(address_);
  // Erasing by iterator drops a single entry; erasing by key would also drop a second, still
  // living registration of the address.
  if (it != TheRegistry().records.end()) TheRegistry().records.erase(it);
}

std::optional<std::size_t> RegisteredRecordSize(const void* address) {
  if (!address) return std::nullopt;
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  auto it = TheRegistry().records.find(address);
  if (it == TheRegistry().records.end()) return std::nullopt;
  return it->second;
}

}  // namespace windows

#include "JsonKeyTable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "JsonNodes.h"

namespace json::keytable {

namespace {

// Open addressing in a table twice the size of the key limit: probes stay short. A slot is
// written once (null to its key, under the lock, after the key's characters), so look-ups need
// no lock: a key not found is looked for again under the lock before it is added.
constexpr std::size_t kSlots = kMaxKeys * 2;
constexpr std::size_t kChunkChars = 4096;

struct Store {
  std::atomic<const wchar_t*> slots[kSlots] = {};
  std::mutex lock;  // guards everything below and the writing of slots
  std::size_t keys = 0;
  std::vector<std::unique_ptr<wchar_t[]>> chunks;
  std::size_t chunkUsed = kChunkChars;
};

Store& TheStore() {
  static Store store;
  return store;
}

std::uint32_t Hash(std::wstring_view key) {
  std::uint32_t h = 2166136261u;
  for (const wchar_t c : key) h = (h ^ std::uint32_t(c)) * 16777619u;
  return h;
}

// The slot holding `key`, or the empty slot where it would go.
std::atomic<const wchar_t*>* Find(Store& store, std::wstring_view key, std::uint32_t hash) {
  for (std::size_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
    std::atomic<const wchar_t*>& slot = store.slots[i];
    const wchar_t* chars = slot.load(std::memory_order_acquire);
    if (!chars || keytext::View(chars) == key) return &slot;
  }
}

}  // namespace

const wchar_t* Intern(std::wstring_view key) {
  if (key.size() > kMaxKeyChars) return nullptr;
  Store& store = TheStore();
  const std::uint32_t hash = Hash(key);
  if (const wchar_t* found = Find(store, key, hash)->load(std::memory_order_acquire)) return found;
  std::lock_guard<std::mutex> guard(store.lock);
  std::atomic<const wchar_t*>* slot = Find(store, key, hash);
  if (const wchar_t* found = slot->load(std::memory_order_relaxed)) return found;
  if (store.keys == kMaxKeys) return nullptr;
  const std::size_t room = keytext::Room(key.size());
  if (store.chunkUsed + room > kChunkChars) {
    store.chunks.push_back(std::make_unique<wchar_t[]>(kChunkChars));
    store.chunkUsed = 0;
  }
  wchar_t* chars = keytext::Store(store.chunks.back().get() + store.chunkUsed, key);
  store.chunkUsed += room;
  ++store.keys;
  slot->store(chars, std::memory_order_release);
  return chars;
}

}  // namespace json::keytable

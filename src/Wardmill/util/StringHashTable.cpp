/*
 * Stores text pairs in a fixed array of buckets, each the head of a singly linked chain that owns
 * its items. Adding puts an item at the front and searching starts there, which is how the newest
 * value wins while older ones stay stored until Clear.
 */
#include "util/StringHashTable.h"

namespace wardmill {

// At least one bucket is made, since BucketOf divides by the count.
StringHashTable::StringHashTable(std::size_t bucketCount)
    : buckets_(bucketCount ? bucketCount : 1) {}

StringHashTable::~StringHashTable() { Clear(); }

std::uint32_t StringHashTable::Hash(std::wstring_view key) const {
  std::uint32_t h = 0;
  for (const wchar_t c : key) {
    // For "ab": 97 rotated by 2 is 388, and 388 xor 98 gives 486.
    h = ((h << 2) | (h >> 30)) ^ static_cast<std::uint32_t>(c);
  }
  return h;
}

void StringHashTable::Add(std::wstring key, std::wstring value) {
  // The bucket is chosen before the key is moved into the item.
  auto& head = buckets_[BucketOf(key)];
  auto item = std::make_unique<Item>();
  item->key = std::move(key);
  item->value = std::move(value);
  item->next = std::move(head);
  head = std::move(item);
}

const std::wstring* StringHashTable::Find(std::wstring_view key) const {
  for (const Item* item = buckets_[BucketOf(key)].get(); item; item = item->next.get()) {
    if (item->key == key) return &item->value;
  }
  return nullptr;
}

std::wstring StringHashTable::Get(std::wstring_view key) const {
  const std::wstring* value = Find(key);
  return value ? *value : std::wstring();
}

void StringHashTable::Clear() {
  // Unlinked one by one, so a long chain does not recurse in the destructors.
  for (auto& head : buckets_) {
    while (head) head = std::move(head->next);
  }
}

}  // namespace wardmill

// The key index of an object: chains of (key, member index) under bucket heads; a key added
// later is found first. The bucket array is allocated on the first Add and grows with the
// number of keys up to the bucket count, so small or unused indexes cost little.
#include <atomic>
#include <string>
#include <vector>

#include "JsonIntf.h"

namespace json {

std::uint32_t IJsonHash::KeyIndexHash(const wchar_t* buffer, std::size_t length) {
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < length; ++i)
    h = ((h << 2) | (h >> 30)) ^ static_cast<std::uint32_t>(buffer[i]);
  return h;
}

namespace {

class TJsonHash final : public IJsonHash {
 public:
  explicit TJsonHash(int bucketCount)
      : maxBuckets_(bucketCount > 0 ? std::size_t(bucketCount) : 1) {}

  void AddRef() noexcept override { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept override {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  void Add(std::wstring_view key, int index) override {
    const std::uint32_t h = KeyIndexHash(key.data(), key.size());
    items_.push_back(Item{std::wstring(key), index, -1, h});
    if (heads_.size() < maxBuckets_ && items_.size() > heads_.size() * 2) {
      Rehash();  // links the new item too
    } else {
      Link(int(items_.size()) - 1);
    }
  }

  void Clear() override {
    items_.clear();
    heads_.clear();
  }

  void Remove(std::wstring_view key) override {
    if (heads_.empty()) return;
    int* link = &heads_[Bucket(KeyIndexHash(key.data(), key.size()))];
    while (*link >= 0) {
      Item& item = items_[std::size_t(*link)];
      if (item.key == key) {
        *link = item.next;
        item.removed = true;
        item.key.clear();
        return;
      }
      link = &item.next;
    }
  }

  bool Update(std::wstring_view key, int index) override {
    const int i = Find(key);
    if (i < 0) return false;
    items_[std::size_t(i)].index = index;
    return true;
  }

  int IndexOf(std::wstring_view key) const override {
    const int i = Find(key);
    return i < 0 ? -1 : items_[std::size_t(i)].index;
  }

 private:
  struct Item {
    std::wstring key;
    int index;
    int next;
    std::uint32_t hash;
    bool removed = false;
  };

  std::size_t Bucket(std::uint32_t hash) const { return hash % heads_.size(); }

  void Link(int i) {
    Item& item = items_[std::size_t(i)];
    int& head = heads_[Bucket(item.hash)];
    item.next = head;
    head = i;
  }

  void Rehash() {
    std::size_t n = heads_.empty() ? 16 : heads_.size() * 4;
    if (n > maxBuckets_) n = maxBuckets_;
    heads_.assign(n, -1);
    // Linking in insertion order keeps the newest item of a key at the head of its chain.
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (!items_[i].removed) Link(int(i));
  }

  int Find(std::wstring_view key) const {
    if (heads_.empty()) return -1;
    for (int i = heads_[Bucket(KeyIndexHash(key.data(), key.size()))]; i >= 0;
         i = items_[std::size_t(i)].next) {
      if (items_[std::size_t(i)].key == key) return i;
    }
    return -1;
  }

  std::atomic<int> refs_{0};
  std::size_t maxBuckets_;
  std::vector<int> heads_;
  std::vector<Item> items_;
};

}  // namespace

IJsonHashPtr NewJsonHash(int bucketCount) { return IJsonHashPtr(new TJsonHash(bucketCount)); }

}  // namespace json

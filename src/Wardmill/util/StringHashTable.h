#pragma once
// A fixed-size hash table of text pairs (the command line's parameter store). A later Add of a
// key shadows the earlier one; keys are compared with regard to case. Pure code.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wardmill {

class StringHashTable {
 public:
  explicit StringHashTable(std::size_t bucketCount);
  virtual ~StringHashTable();
  StringHashTable(const StringHashTable&) = delete;
  StringHashTable& operator=(const StringHashTable&) = delete;

  // h := (h rotated left by 2) xor c for every code unit c of the key.
  virtual std::uint32_t Hash(std::wstring_view key) const;
  std::size_t BucketOf(std::wstring_view key) const { return Hash(key) % buckets_.size(); }

  void Add(std::wstring key, std::wstring value);
  bool Has(std::wstring_view key) const { return Find(key) != nullptr; }
  // The newest value of the key; "" when absent.
  std::wstring Get(std::wstring_view key) const;
  // The newest value, or nullptr when the key is absent (an empty value is present).
  const std::wstring* Find(std::wstring_view key) const;
  void Clear();

 private:
  struct Item {
    std::unique_ptr<Item> next;
    std::wstring key;
    std::wstring value;
  };
  std::vector<std::unique_ptr<Item>> buckets_;
};

}  // namespace wardmill

#pragma once
// Sorted containers mapping a unique key to one untyped data pointer: TOrderList (signed 64-bit
// keys: window handles, browser ids, caller numbers, addresses) and TStrOrderList (ANSI keys
// compared byte by byte). Nodes are also chained Left/Right in key order. Found by binary
// search. A dispose callback receives the data of every node that is removed.
//
// No operation locks: a list is used by one thread, or its owner serialises access with the
// list's own lock (Lock()).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rules {

template <typename KeyT>
struct TBasicOrderListNode {
  TBasicOrderListNode* Left = nullptr;
  TBasicOrderListNode* Right = nullptr;
  KeyT Key{};
  void* Data = nullptr;
};

template <typename KeyT>
class TBasicOrderList {
 public:
  using Node = TBasicOrderListNode<KeyT>;
  using TDisposeData = std::function<void(void* data)>;

  TBasicOrderList() = default;
  TBasicOrderList(const TBasicOrderList&) = delete;
  TBasicOrderList& operator=(const TBasicOrderList&) = delete;
  ~TBasicOrderList() { Clear(); }

  int Count() const { return static_cast<int>(FList.size()); }
  Node* GetItems(int index) const { return FList.at(static_cast<size_t>(index)).get(); }

  // True and the node when the key is present. Otherwise false, and `node` is the predecessor
  // of the insertion point (nullptr when the key would be the smallest or the list is empty).
  bool Search(const KeyT& key, Node** node = nullptr) const {
    const auto it = LowerBound(key);
    const bool found = it != FList.end() && (*it)->Key == key;
    if (node) {
      if (found) {
        *node = it->get();
      } else {
        *node = it == FList.begin() ? nullptr : std::prev(it)->get();
      }
    }
    return found;
  }

  bool Insert(const KeyT& key, void* data) {
    const auto it = LowerBound(key);
    if (it != FList.end() && (*it)->Key == key) return false;
    auto node = std::make_unique<Node>();
    node->Key = key;
    node->Data = data;
    Node* raw = node.get();
    raw->Left = it == FList.begin() ? nullptr : std::prev(it)->get();
    raw->Right = it == FList.end() ? nullptr : it->get();
    if (raw->Left) raw->Left->Right = raw;
    if (raw->Right) raw->Right->Left = raw;
    FList.insert(it, std::move(node));
    return true;
  }

  bool Delete(const KeyT& key) {
    const auto it = FList.begin() + (LowerBound(key) - FList.cbegin());
    if (it == FList.end() || (*it)->Key != key) return false;
    std::unique_ptr<Node> node = std::move(*it);
    FList.erase(it);
    if (node->Left) node->Left->Right = node->Right;
    if (node->Right) node->Right->Left = node->Left;
    if (FDisposeData) FDisposeData(node->Data);
    return true;
  }

  // Removes every node from the first on, handing each node's data to the dispose callback.
  void Clear() {
    std::vector<std::unique_ptr<Node>> nodes;
    nodes.swap(FList);
    if (FDisposeData) {
      for (auto& n : nodes) FDisposeData(n->Data);
    }
  }

  std::mutex& Lock() { return FLock; }

  TDisposeData FDisposeData;

 private:
  typename std::vector<std::unique_ptr<Node>>::const_iterator LowerBound(const KeyT& key) const {
    return std::lower_bound(
        FList.begin(), FList.end(), key,
        [](const std::unique_ptr<Node>& n, const KeyT& k) { return n->Key < k; });
  }

  std::mutex FLock;
  std::vector<std::unique_ptr<Node>> FList;
};

using TOrderListNode = TBasicOrderListNode<std::int64_t>;
using TOrderList = TBasicOrderList<std::int64_t>;

using TStrOrderListNode = TBasicOrderListNode<std::string>;
class TStrOrderList : public TBasicOrderList<std::string> {
 public:
  int FTag = 0;  // free for the owner's use (the offline cache marks lists with it)
};

}  // namespace rules

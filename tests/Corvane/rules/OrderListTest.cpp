/*
 * Tests the sorted lists with integer and string keys: insertion keeps the order and refuses
 * duplicates, deletion relinks the neighbours, and Search finds a key or its predecessor. Nodes
 * belong to the list; FDisposeData is its hook for releasing the data pointers the caller put in.
 */
#include <gtest/gtest.h>

#include "rules/OrderList.h"

namespace {
// Collects the node pointers by index for either list type. They are borrowed: a pointer is void
// once its node is deleted.
template <typename List>
std::vector<typename List::Node*> Nodes(const List& list) {
  std::vector<typename List::Node*> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetItems(i));
  return out;
}
}  // namespace

TEST(OrderList, KeepsKeysSortedAndChained) {
  rules::TOrderList list;
  int a, b, c;
  EXPECT_TRUE(list.Insert(5, &a));
  EXPECT_TRUE(list.Insert(1, &b));
  EXPECT_TRUE(list.Insert(3, &c));
  EXPECT_FALSE(list.Insert(3, &a));
  const auto n = Nodes(list);
  ASSERT_EQ(n.size(), 3u);
  EXPECT_EQ(n[0]->Key, 1);
  EXPECT_EQ(n[1]->Key, 3);
  EXPECT_EQ(n[2]->Key, 5);
  EXPECT_EQ(n[1]->Data, &c);
  EXPECT_EQ(n[0]->Left, nullptr);
  EXPECT_EQ(n[0]->Right, n[1]);
  EXPECT_EQ(n[1]->Left, n[0]);
  EXPECT_EQ(n[1]->Right, n[2]);
  EXPECT_EQ(n[2]->Left, n[1]);
  EXPECT_EQ(n[2]->Right, nullptr);

  // n[1] is gone after this; n[0] and n[2] are still the same nodes and must now point at each
  // other.
  ASSERT_TRUE(list.Delete(3));
  EXPECT_EQ(n[0]->Right, n[2]);
  EXPECT_EQ(n[2]->Left, n[0]);
}

TEST(OrderList, ComparesSignedSixtyFourBitKeys) {
  rules::TOrderList list;
  // Cut to 32 bits, 4294967296 would equal 0 and 4294967295 would equal -1, and those inserts
  // would be refused as duplicates.
  for (std::int64_t k : {4294967296LL, 0LL, 4294967295LL, -1LL}) list.Insert(k, nullptr);
  std::vector<std::int64_t> keys;
  for (auto* node : Nodes(list)) keys.push_back(node->Key);
  EXPECT_EQ(keys, (std::vector<std::int64_t>{-1, 0, 4294967295LL, 4294967296LL}));
}

TEST(OrderList, StringKeysCompareByteByByte) {
  rules::TStrOrderList list;
  for (const char* k : {"ab", "a", "B", "\xB2\xE2"}) list.Insert(k, nullptr);
  std::vector<std::string> keys;
  for (auto* node : Nodes(list)) keys.push_back(node->Key);
  // Bytes compare as unsigned: as signed values \xB2 would be negative and sort before B.
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "\xB2\xE2"}));
  EXPECT_EQ(list.FTag, 0);
}

TEST(OrderList, SearchReportsNodeOrPredecessor) {
  rules::TOrderList list;
  // A deliberately invalid pointer, so the null below proves that Search writes its output on an
  // empty list too.
  rules::TOrderListNode* node = reinterpret_cast<rules::TOrderListNode*>(1);
  EXPECT_FALSE(list.Search(7, &node));
  EXPECT_EQ(node, nullptr);
  for (std::int64_t k : {10, 20, 30}) list.Insert(k, nullptr);
  EXPECT_TRUE(list.Search(20, &node));
  EXPECT_EQ(node->Key, 20);
  EXPECT_FALSE(list.Search(25, &node));
  EXPECT_EQ(node->Key, 20);
  EXPECT_FALSE(list.Search(5, &node));
  EXPECT_EQ(node, nullptr);
  EXPECT_FALSE(list.Search(99, &node));
  EXPECT_EQ(node->Key, 30);
}

TEST(OrderList, DisposeCallbackSeesEveryRemovedNodeOnce) {
  // Declared outside the block because the list's destructor still calls the callback that appends
  // here.
  std::vector<int> disposed;
  int data[4] = {0, 1, 2, 3};
  {
    rules::TOrderList list;
    list.FDisposeData = [&](void* d) { disposed.push_back(*static_cast<int*>(d)); };
    for (int i = 0; i < 4; ++i) list.Insert(i, &data[i]);
    EXPECT_TRUE(list.Delete(2));
    EXPECT_FALSE(list.Delete(2));
    EXPECT_EQ(disposed, std::vector<int>{2});
    list.Clear();
    // Clear goes in key order over what is left; key 2 was already disposed by Delete and does not
    // come again.
    EXPECT_EQ(disposed, (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(list.Count(), 0);
    list.Insert(9, &data[3]);
  }  // destruction disposes what is left
  EXPECT_EQ(disposed, (std::vector<int>{2, 0, 1, 3, 3}));
}

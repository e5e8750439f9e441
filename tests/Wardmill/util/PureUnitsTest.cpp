// Versions, the daemon's KvList and the hash table of the command line.
#include <gtest/gtest.h>

#include "util/DaemonKv.h"
#include "util/StringHashTable.h"
#include "util/Version.h"

namespace wardmill {
namespace {

TEST(Version, NormalizeTable) {
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"V1.0.0.5", L"V01.0.0.5"},
      {L"V2.3.7", L"V02.3.007"},
      {L"v2.3.7", L"V02.3.007"},
      {L"V10.2.15", L"V10.2.015"},
      {L"V1.0.0.12", L""},
      {L"V1.10.0", L""},
      {L"V1.0", L""},
      {L"1.0.0.5", L""},
      {L"V123.0.0", L""},
      {L"", L""},
      {L"V.0.1", L""},
      {L"V1.2.", L""},
      {L"V1.2.3.45", L""},
      {L"V2.1.3", L"V02.1.003"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeVersion(c.in), c.out) << c.in;
}

TEST(Version, OrderIsByNormalizedText) {
  EXPECT_TRUE(IsNewer(L"V1.0.9", L"V1.0.10"));  // 009 < 010
  EXPECT_TRUE(IsNewer(L"V9.0.0", L"V10.0.0"));  // 09 < 10
  EXPECT_FALSE(IsNewer(L"V1.0.0.5", L"V1.0.0.5"));
  EXPECT_FALSE(IsNewer(L"V2.0.0", L"V1.9.9"));
  EXPECT_TRUE(IsNewer(L"", L"V1.0.0"));          // nothing installed
  EXPECT_FALSE(IsNewer(L"V1.0.0", L"garbage"));  // a candidate that does not read is never newer
}

TEST(DaemonKv, GetSetTable) {
  EXPECT_EQ(KvGet(L"a=;a=2", L"a"), L"2");  // an empty first value is passed over
  EXPECT_EQ(KvGet(L"A=1", L"a"), L"");      // names compare with regard to case
  EXPECT_EQ(KvGet(L"url=x?a&eq%1;b=c&lim%d", L"b"), L"c;d");
  EXPECT_EQ(KvGet(L"x=&EQ%", L"x"), L"&EQ%");  // escapes are exact too

  EXPECT_EQ(KvSet(L"", L"path", L"C:\\x"), L"path=C:\\x");
  EXPECT_EQ(KvSet(L"path=C:\\x", L"path", L"a;b"), L"path=a&lim%b;");
  EXPECT_EQ(KvSet(L"path=C:\\x", L"Path", L"y"), L"path=C:\\x;Path=y");
  EXPECT_EQ(KvSet(L"a=1;", L"c", L"x=y"), L"a=1;c=x&eq%y");
  EXPECT_EQ(KvEscape(L"a=b;c"), L"a&eq%b&lim%c");
  EXPECT_EQ(KvUnescape(L"a&eq%b&lim%c"), L"a=b;c");
  // Chinese values keep their characters through escaping.
  const std::wstring cn = L"路径=C:\\测试;x";
  EXPECT_EQ(KvGet(KvSet(L"", L"p", cn), L"p"), cn);
}

TEST(StringHashTable, HashBucketsAndShadowing) {
  StringHashTable table(256);
  EXPECT_EQ(table.Hash(L"ab"), 0x1E6u);
  EXPECT_EQ(table.BucketOf(L"ab"), 0xE6u);
  table.Add(L"k", L"old");
  table.Add(L"k", L"new");
  table.Add(L"e", L"");
  EXPECT_EQ(table.Get(L"k"), L"new");
  EXPECT_TRUE(table.Has(L"e"));  // an empty value is present
  EXPECT_FALSE(table.Has(L"K"));
  table.Clear();
  EXPECT_FALSE(table.Has(L"k"));
}

}  // namespace
}  // namespace wardmill

#include <gtest/gtest.h>

#include <cwchar>

#include "Text/KvList.h"

TEST(KvList, EncodeAndDecodeEscapeOnlyEqualsAndSemicolon) {
  EXPECT_EQ(text::EncodeKvValue("a=b;c&d%"), "a&eq%b&lim%c&d%");
  EXPECT_EQ(text::DecodeKvValue("a&eq%b&lim%c&d%"), "a=b;c&d%");
  // The ANSI form matches the escapes exactly; the wide form without regard to case.
  EXPECT_EQ(text::DecodeKvValue("1&LIM%2"), "1&LIM%2");
  EXPECT_EQ(text::DecodeKvValueW(L"1&LIM%2&Eq%3"), L"1;2=3");
  EXPECT_EQ(text::EncodeKvValueW(L"x=y;"), L"x&eq%y&lim%");
  // Every escape of a kind is replaced, not only the first; an escape may end the text.
  struct Case {
    const wchar_t* plain;
    const wchar_t* encoded;
  } cases[] = {
      {L"a=b=c", L"a&eq%b&eq%c"},
      {L";;x;", L"&lim%&lim%x&lim%"},
      {L"k=v;w=", L"k&eq%v&lim%w&eq%"},
  };
  for (const auto& c : cases) {
    const std::string narrow(c.plain, c.plain + std::wcslen(c.plain));
    const std::string encoded(c.encoded, c.encoded + std::wcslen(c.encoded));
    EXPECT_EQ(text::EncodeKvValue(narrow), encoded);
    EXPECT_EQ(text::DecodeKvValue(encoded), narrow);
    EXPECT_EQ(text::EncodeKvValueW(c.plain), c.encoded);
    EXPECT_EQ(text::DecodeKvValueW(c.encoded), c.plain);
  }
}

TEST(KvList, SetKvValueRebuildsOrAppends) {
  struct Case {
    const char* list;
    const char* name;
    const char* value;
    const char* expected;
  } cases[] = {
      {"", "a", "x=y", "a=x&eq%y"},
      {"a=1;b=2;", "B", "3", "a=1;b=3;"},
      {"a=1", "c", "4", "a=1;c=4"},
      {"a=1;", "c", "4", "a=1;c=4"},
      {"a=1;;b=2", "a", "5", "a=5;b=2;"},         // empty items are dropped when rebuilt
      {"flag;a=1", "a", "2", "flag;a=2;"},        // items without "=" are kept
      {"a=;a=9;", "A", "x;y", "a=x&lim%y;a=9;"},  // the first item of that name is set
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::SetKvValue(c.list, c.name, c.value), c.expected) << c.list << " / " << c.name;
  }
}

TEST(KvList, GetKvValueTakesFirstNonEmptyMatch) {
  EXPECT_EQ(text::GetKvValue("url=x?a&eq%1;Mode=2;", "mode"), "2");
  EXPECT_EQ(text::GetKvValue("url=x?a&eq%1;Mode=2;", "url"), "x?a=1");
  EXPECT_EQ(text::GetKvValue("a=;A=5;", "a"), "5");
  EXPECT_EQ(text::GetKvValue("a=1;A=2", "a"), "1");  // the first non-empty match, not the last
  EXPECT_EQ(text::GetKvValue("a=1;b=2", "b"), "2");  // the last item needs no ";"
  EXPECT_EQ(text::GetKvValue("a=1;b=2", "c"), "");
  EXPECT_EQ(text::GetKvValue("noequals;b=1", "noequals"), "");  // an item without "=" never matches
  EXPECT_EQ(text::GetKvValue("k=a=b;", "k"), "a=b");            // the value runs past a second "="
}

TEST(KvList, GetKvValueWSearchesTheTrimmedText) {
  EXPECT_EQ(text::GetKvValueW(L" a=1;b=2 ", L"B"), L"2");
  EXPECT_EQ(text::GetKvValueW(L"Mode=2", L"mode"), L"2");  // the list's names fold too
  EXPECT_EQ(text::GetKvValueW(L"a=1&LIM%2", L"a"), L"1;2");
  EXPECT_EQ(text::GetKvValueW(L"xa=1;a=2", L"a"), L"2");  // only whole names match
  EXPECT_EQ(text::GetKvValueW(L"a=;a=2", L"a"), L"");     // the first occurrence wins
  EXPECT_EQ(text::GetKvValueW(L"a=1", L"c"), L"");
}

// Code page 936 trail bytes overlap ASCII letters: "\x81\x41" and "\x81\x61" are two different
// Chinese characters and must not match each other; the ASCII part still folds.
TEST(KvList, NameMatchingDoesNotFoldTrailBytesOfDoubleByteCharacters) {
  EXPECT_FALSE(text::Cp936NameEqualsNoCase("\x81\x41", "\x81\x61"));
  EXPECT_TRUE(text::Cp936NameEqualsNoCase("Ab\x81\x41", "aB\x81\x41"));
  EXPECT_TRUE(
      text::Cp936NameEqualsNoCase("\x81\x41"
                                  "Ab",
                                  "\x81\x41"
                                  "aB"));                             // folding resumes after it
  EXPECT_FALSE(text::Cp936NameEqualsNoCase("\xFE\x41", "\xFE\x61"));  // 0xFE is a lead byte too
  EXPECT_EQ(text::GetKvValue("\x81\x61=lower;\x81\x41=upper;", "\x81\x41"), "upper");
  EXPECT_EQ(text::SetKvValue("\x81\x61=1;", "\x81\x41", "2"), "\x81\x61=1;\x81\x41=2");
}

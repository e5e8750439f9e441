#include "Http/HeaderLines.h"

#include <gtest/gtest.h>

#include <vector>

using http::HeaderLines;

TEST(HeaderLines, NamesMatchInAnyCaseAndValuesAreTrimmed) {
  HeaderLines h;
  h.SetText(L"HTTP/1.1 200 OK\r\nContent-Type:  text/plain \r\nX-A: 1\n\r\n", 0);
  ASSERT_EQ(h.Count(), 3);  // the status line is a line of its own; empty lines are dropped
  EXPECT_EQ(h.Name(0), L"");
  EXPECT_EQ(h.Value(L"content-type"), L"text/plain");
  EXPECT_EQ(h.IndexOfName(L"x-a"), 2);
  EXPECT_EQ(h.Value(L"missing"), L"");
}

TEST(HeaderLines, SetReplacesAppendsAndEmptyValueRemoves) {
  HeaderLines h;
  h.Set(L"A", L" 1 ");
  h.Set(L"B", L"2");
  h.Set(L"a", L"3");
  EXPECT_EQ(h.Text(), L"a:3\r\nB:2");  // the line takes the name as last written
  EXPECT_EQ(h.Value(L"A"), L"3");      // the first line is found like any other
  EXPECT_EQ(h.ValueAt(0), L"3");
  h.SetAt(0, L" 4 ");
  h.SetAt(2, L"past the end");  // ignored, as is any index outside the list
  h.SetAt(-1, L"x");
  EXPECT_EQ(h.Text(), L"a:4\r\nB:2");
  h.Set(L"A", L"");
  EXPECT_EQ(h.Text(), L"B:2");
  EXPECT_EQ(h.Remove(L"b"), 0);
  EXPECT_EQ(h.Remove(L"b"), -1);
  EXPECT_EQ(h.Count(), 0);
}

TEST(HeaderLines, DelimitedTextGroupsQuotesAndSplitsAtBlanks) {
  struct Case {
    const wchar_t* text;
    wchar_t delimiter;
    std::vector<std::wstring> lines;
  } cases[] = {
      {L"A:1;B:2", L';', {L"A:1", L"B:2"}},
      {L"\"A: 1 2\";B:2", L';', {L"A: 1 2", L"B:2"}},
      {L"A:1 B:2", L';', {L"A:1", L"B:2"}},
      {L"A:1;;B:2", L';', {L"A:1", L"", L"B:2"}},
      {L"\"say \"\"hi\"\"\"", L',', {L"say \"hi\""}},
      {L"A:1;", L';', {L"A:1", L""}},  // a trailing delimiter leaves an empty last item
  };
  for (const Case& c : cases) {
    HeaderLines h;
    h.SetText(L"Old:1;Older:2", L';');  // replaced, not added to
    h.SetText(c.text, c.delimiter);
    EXPECT_EQ(h.Lines(), c.lines) << std::wstring(c.text).size();
  }
}

TEST(HeaderLines, RecognisesUtf8Text) {
  struct Case {
    const char* bytes;
    bool utf8;
  } cases[] = {
      {"plain ascii", false},
      {"\xE4\xB8\x8B\xE8\xBD\xBD.zip", true},  // 下载.zip
      {"\xD6\xD0\xCE\xC4", false},             // 中文 in code page 936
      {"\xE4\xB8", false},                     // cut short
      {"\xC0\xAF", false},                     // overlong
      {"\xED\xA0\x80", false},                 // surrogate
      {"\xF0\x9F\x98\x80", true},              // beyond the BMP
      // The edges of each length: C1 is overlong; DF, U+0800, U+10000 and U+10FFFF are fine.
      {"\xC1\xBF", false},
      {"\xDF\xBF", true},
      {"\xE0\xA0\x80", true},
      {"\xE0\x9F\xBF", false},
      {"\xF0\x90\x80\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xF4\x90\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(http::IsNonAsciiUtf8(c.bytes), c.utf8) << c.bytes;
}

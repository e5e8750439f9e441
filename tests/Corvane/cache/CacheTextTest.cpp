// The offline cache's text rules: protocol trimming, cache keys, URL parts, stored names and the
// version check's tries.
#include <gtest/gtest.h>

#include "cache/CacheText.h"

namespace {

// Pins the pure text functions that decide how a page URL becomes a cache key, which names count
// as stored files and how the version check proceeds. Each test passes literal text and compares
// the result, so no cache folder or server is needed. The rules build on each other: a URL loses
// its scheme, then its host, then its cache breakers, and what is left is the key an index entry
// is found by. A change in any of these results would make existing index entries unreachable.
TEST(CacheText, TrimProtocolStrCutsOnlyAFourOrFiveLetterScheme) {
  const struct {
    const wchar_t* url;
    const wchar_t* trimmed;
  } cases[] = {
      {L"HTTP://Host/A.js", L"host/a.js"},
      {L"https://host:8080/x?Q=1", L"host:8080/x?q=1"},
      {L"ftp://host/x", L"ftp://host/x"},    // "://" after three letters stays
      {L"native://x", L"native://x"},        // and after six
      {L"host/path://x", L"host/path://x"},  // later in the text it stays as well
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(cache::TrimProtocolStr(c.url), c.trimmed) << c.url;
}

TEST(CacheText, IndexKeyDropsHostAndCacheBreakersAndPrefersCatchKey) {
  const struct {
    const wchar_t* url;
    const wchar_t* host;
    // Empty braces mean that no Catch-Key was given and the key comes from the URL; a given value
    // replaces that key and is only lowercased.
    std::optional<std::wstring> catchKey;
    const wchar_t* key;
  } cases[] = {
      {L"https://www.a.com/app/Main.JS", L"www.a.com/app", {}, L"/main.js"},
      {L"http://www.a.com/app/x.js?v=1&_=123", L"www.a.com/app", {}, L"/x.js?v=1"},
      {L"http://www.a.com/app/x.js?v=1&_t=9&w=2&_b=1", L"www.a.com/app", {}, L"/x.js?v=1&w=2"},
      {L"http://www.a.com/app/x.js?v=1&_a=1&_b=2", L"www.a.com/app", {}, L"/x.js?v=1"},
      // Only a breaker after "&" is cut: the first parameter names the resource.
      {L"http://www.a.com/app/x.js?_=123", L"www.a.com/app", {}, L"/x.js?_=123"},
      {L"http://www.a.com/app/x.js?v=1", L"www.a.com/app", std::wstring(L"Shared/Lib.JS"),
       L"shared/lib.js"},
      {L"http://h/", L"a-host-longer-than-the-url", {}, L""},
  };
  for (const auto& c : cases) {
    // For x.js?v=1&_t=9&w=2&_b=1 each part from "&_" up to the next "&" goes, leaving
    // /x.js?v=1&w=2. A host longer than the URL gives an empty key.
    EXPECT_EQ(cache::MakeIndexKey(c.url, c.host, c.catchKey), c.key) << c.url;
  }
}

TEST(CacheText, UrlPartsIgnoreQueryAndFragment) {
  // The slash in "?v=/1" must not start a new file name, so the query is cut off before the last
  // slash is sought.
  EXPECT_EQ(cache::UrlFileName(L"http://h/x/a.min.js?v=/1#f"), L"a.min.js");
  EXPECT_EQ(cache::UrlFileExt(L"http://h/x/a.min.js?v=/1#f"), L".js");
  EXPECT_EQ(cache::UrlFileName(L"http://h/x/a.js#top/part"), L"a.js");
  // The dot belongs to the folder x.d, so the page has no extension.
  EXPECT_EQ(cache::UrlFileExt(L"http://h/x.d/page"), L"");
  EXPECT_EQ(cache::UrlFileExt(L"http://h/x/Main.PAS"), L".PAS");
  // The parameter name is matched in any letter case, but only in the query: "time=" in the path
  // below does not count.
  EXPECT_TRUE(cache::HasTimeQuery(L"http://h/a.js?v=1&TIME=5"));
  EXPECT_FALSE(cache::HasTimeQuery(L"http://h/time=/a.js"));
  EXPECT_FALSE(cache::HasTimeQuery(L"http://h/a.js?v=1"));
}

TEST(CacheText, StoredNamesAreBracedGuidsOnly) {
  // Hexadecimal digits of either case are accepted in one name.
  EXPECT_TRUE(cache::IsStoredFileName(std::string("{0A1B2C3D-4E5F-6a7b-8C9D-0E1F2A3B4C5D}")));
  for (const char* bad :
       {"", "{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5}", "{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5DX}",
        "{0A1B2C3D-4E5F-6A7B-8C9D_0E1F2A3B4C5D}", "{..\\..\\..\\Windows\\win.ini-000000000}",
        "..\\MainIndex.idx", "{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5G}"}) {
    EXPECT_FALSE(cache::IsStoredFileName(std::string(bad))) << bad;
  }
}

TEST(CacheText, HttpsVersionUrlIsTriedOverHttpFirstThenAsGiven) {
  const auto tries = cache::VersionTries(L"HTTPS://h/v/version.txt", 700);
  // The size is asserted, not just expected, because the lines below index into the result.
  ASSERT_EQ(tries.size(), 2u);
  EXPECT_EQ(tries[0].url, L"http://h/v/version.txt");
  EXPECT_EQ(tries[0].timeoutMs, 700u);
  EXPECT_EQ(tries[1].url, L"HTTPS://h/v/version.txt");
  // The given time-out applies to the http try only; the https try after it has its own 5000 ms.
  EXPECT_EQ(tries[1].timeoutMs, 5000u);
  const auto once = cache::VersionTries(L"http://h/version.txt", 700);
  ASSERT_EQ(once.size(), 1u);
  EXPECT_EQ(once[0].timeoutMs, 700u);
}

TEST(CacheText, OnlyAnAnswerNamingItselfCountsAsTheVersion) {
  const struct {
    const wchar_t* answer;
    bool counts;
  } cases[] = {
      {L"version=1.2.3", true},
      {L"{\"version\": \"2024.1\"}", true},
      {L"<html><head><title>404 Not Found</title></head><body>not found</body></html>", false},
      {L"Version=1", false},  // the word as the server writes it, exactly
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(cache::IsVersionAnswer(c.answer), c.counts) << c.answer;
}

}  // namespace

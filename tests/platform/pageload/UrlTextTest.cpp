// The URL texts and the tag scanner of the stand-ins (pure units).
#include <gtest/gtest.h>

#include "pageload/HtmlScan.h"
#include "pageload/UrlText.h"

using namespace pageload;

TEST(EngineUrlText, CanonicalForm) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"https://native://public://X", L"https://native//public://X"},  // the empty port is dropped
      {L"HTTP://Example.COM:8080/A?b#c", L"http://example.com:8080/A?b#c"},
      {L"http://host", L"http://host/"},
      {L"native://Public/Dir/File.js", L"native://public/Dir/File.js"},
      {L"file:///C:/Dir/Page.html", L"file:///C:/Dir/Page.html"},
      {L"about:blank", L"about:blank"},
      {L"no scheme", L"no scheme"},
      {L"C:\\Dir\\Page.html", L"file:///C:/Dir/Page.html"},  // a local path is fixed up
      {L"Tamberk://OpenApp?X", L"tamberk://OpenApp?X"},      // an unknown scheme keeps its text
  };
  for (auto& c : cases) EXPECT_EQ(CanonicalUrl(c.in), c.out) << c.in;
}

// The base has both a query and a fragment, so the cases show what each reference keeps: "?other"
// keeps page.html but drops both, "#top" keeps ?q=1, and an empty reference gives the whole base.
// Surplus ".." steps stop at the root.
TEST(EngineUrlText, ResolvesReferencesAgainstTheDocument) {
  const std::wstring base = L"http://h/a/b/page.html?q=1#f";
  struct Case {
    const wchar_t* ref;
    const wchar_t* out;
  } cases[] = {
      {L"x.js", L"http://h/a/b/x.js"},
      {L"../x.js", L"http://h/a/x.js"},
      {L"../../../x.js", L"http://h/x.js"},
      {L"./d/./x.js?v=2", L"http://h/a/b/d/x.js?v=2"},
      {L"/root.js", L"http://h/root.js"},
      {L"//cdn/x.js", L"http://cdn/x.js"},
      {L"?other", L"http://h/a/b/page.html?other"},
      {L"#top", L"http://h/a/b/page.html?q=1#top"},
      {L"native://public/x", L"native://public/x"},
      {L"", base.c_str()},
  };
  for (auto& c : cases) EXPECT_EQ(ResolveUrl(base, c.ref), c.out) << c.ref;
  EXPECT_EQ(ResolveUrl(L"file:///C:/dir/index.html", L"js/app.js"), L"file:///C:/dir/js/app.js");
}

TEST(EngineUrlText, PartsAndFilePaths) {
  EXPECT_EQ(UrlScheme(L"NATIVE://x"), L"native");
  EXPECT_EQ(UrlScheme(L"C:\\dir\\file"), L"");  // a drive letter is no scheme
  EXPECT_EQ(UrlHost(L"http://User.Host:81/p"), L"user.host");
  // The query is cut off, slashes become backslashes and escapes are read as UTF-8 bytes:
  // %E4%B8%AD is three bytes but one character, U+4E2D.
  EXPECT_EQ(FileUrlToPath(L"file:///C:/My%20Dir/%E4%B8%AD.html?x"), L"C:\\My Dir\\\u4E2D.html");
}

TEST(EngineHtmlScan, FindsTitleScriptsAndSubresourcesInOrder) {
  HtmlScan s = ScanHtml(
      L"<HTML><head><Title>A &amp; B &#x4E2D;</title><!-- <script>skipped()</script> -->"
      L"<script type='text/javascript' SRC=\"a.js\"></script><script>var x = '</div>';</SCRIPT>"
      L"<link rel=\"stylesheet\" href=s.css><link rel=icon href=i.ico><img src=p.png>"
      L"<iframe name=\"f1\" src='inner.html'></iframe><script>unterminated");
  EXPECT_TRUE(s.hasTitle);
  EXPECT_EQ(s.title, L"A & B \u4E2D");
  // The commented-out script and the icon link yield no item. This asserts, since the lines below
  // index up to items[5].
  ASSERT_EQ(s.items.size(), 6u);
  EXPECT_EQ(s.items[0].kind, HtmlItem::Script);
  EXPECT_EQ(s.items[0].url, L"a.js");
  // A "</div>" inside script text does not end it; the closing script tag does, in either case.
  EXPECT_EQ(s.items[1].text, L"var x = '</div>';");
  EXPECT_EQ(s.items[2].kind, HtmlItem::Stylesheet);
  EXPECT_EQ(s.items[2].url, L"s.css");
  EXPECT_EQ(s.items[3].kind, HtmlItem::Image);
  EXPECT_EQ(s.items[4].kind, HtmlItem::Frame);
  EXPECT_EQ(s.items[4].name, L"f1");
  // A script still open at the end of the document keeps the text up to there.
  EXPECT_EQ(s.items[5].text, L"unterminated");
  EXPECT_FALSE(ScanHtml(L"<p>no title</p>").hasTitle);
}

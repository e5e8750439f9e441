// Text rules of the browser frame.
#include <gtest/gtest.h>

#include "bridge/FrameText.h"

using namespace bridge;

TEST(FrameText, ScriptLiteralsCannotBeEndedByTheUrl) {
  struct Case {
    std::wstring in, out;
  } cases[] = {
      {L"http://a/b", L"\"http://a/b\""},
      {L"a\"b", L"\"a\\\"b\""},
      {L"a'b", L"\"a\\'b\""},
      {L"a\\b", L"\"a\\\\b\""},
      {L"a\r\nb", L"\"a\\r\\nb\""},
      {std::wstring(L"a") + wchar_t(0x2028) + L"b" + wchar_t(0x2029), L"\"a\\u2028b\\u2029\""},
      {std::wstring(L"a\tb\x01", 4), L"\"a\\tb\\u0001\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsStringLiteral(c.in), c.out);
}

TEST(FrameText, UrlRules) {
  auto split = SplitOfflineMarker(L"http://x/p#KQ_OffLinePage=C:\\off.html");
  EXPECT_EQ(split.url, L"http://x/p");
  EXPECT_EQ(split.offlinePage, L"C:\\off.html");
  // Another fragment is not the marker and stays in the URL.
  EXPECT_EQ(SplitOfflineMarker(L"http://x/#a").url, L"http://x/#a");
  std::wstring ext;
  EXPECT_TRUE(IsListedFileUrl(L"http://x/report.XLSX", &ext));
  EXPECT_EQ(ext, L"xlsx");
  EXPECT_TRUE(IsListedFileUrl(L" http://x/a.txt ", &ext));
  EXPECT_FALSE(IsListedFileUrl(L"http://x/page.html", &ext));
  // The whole extension must match: "tx" is only the beginning of the listed "txt".
  EXPECT_FALSE(IsListedFileUrl(L"a.tx", &ext));
  EXPECT_TRUE(OpensInInternetExplorer(L"TENCENT://message/?uin=1"));
  EXPECT_TRUE(IsLocalPath(L"C:\\a.html"));
  EXPECT_FALSE(IsLocalPath(L"http://a"));
  EXPECT_TRUE(IsIeErrorPage(L"res://ieframe.dll/navcancl.htm#http://x/"));
  EXPECT_FALSE(IsIeErrorPage(L"res://ieframe.dll/x#C:/CefLib/offLine/OffLine.html"));
  EXPECT_TRUE(IsMainScriptUrl(L"http://x/MainScript.PAS"));
}

TEST(FrameText, PageSourceCheck) {
  EXPECT_EQ(CheckPageSource(L"<html><body></body></html>"), SourceVerdict::LoadFailed);
  // An empty body counts as a failed load. This page has both a cloud link and an error-404 block
  // and asks for a retry; plain filler text gives no verdict.
  const std::wstring cloud =
      L"<html><head><link href='https://pan.tamberk.net/x.css'></head><body>" +
      std::wstring(60, L' ') + L"<div class=\"error-404\">x</div></body></html>";
  EXPECT_EQ(CheckPageSource(cloud), SourceVerdict::Retry);
  EXPECT_EQ(CheckPageSource(std::wstring(100, L'x')), SourceVerdict::None);
}

#include <gtest/gtest.h>

#include "rules/QuillonText.h"

TEST(QuillonText, ReferencesSplitAtDelimiterAndBlanksWithQuotes) {
  using V = std::vector<std::wstring>;
  EXPECT_EQ(rules::SplitReference(L"cfg,System,Area", L','), (V{L"cfg", L"System", L"Area"}));
  EXPECT_EQ(rules::SplitReference(L" cfg , System ,,Area ", L','), (V{L"cfg", L"System", L"Area"}));
  EXPECT_EQ(rules::SplitReference(L"cfg System Area", L','), (V{L"cfg", L"System", L"Area"}));
  EXPECT_EQ(rules::SplitReference(L"\"my cfg\",\"a\"\"b\",k", L','), (V{L"my cfg", L"a\"b", L"k"}));
  EXPECT_EQ(rules::SplitReference(L"a,b", L','), (V{L"a", L"b"}));
}

TEST(QuillonText, FrameCodeCannotLeaveTheFolderOfItsFile) {
  EXPECT_EQ(rules::RunningInstanceFileName(L"A01"), L"ZQBrowser_A01.cfg");
  EXPECT_EQ(rules::RunningInstanceFileName(L"..\\..\\Windows\\x"), L"ZQBrowser_....Windowsx.cfg");
  EXPECT_EQ(rules::RunningInstanceFileName(L"C:/t*?|<>\"x"), L"ZQBrowser_Ctx.cfg");
}

TEST(QuillonText, ClassRoomMutexNameHasNoBackslash) {
  EXPECT_EQ(rules::ClassRoomMutexName(L"C:\\P\\a.exe", L"M", L"A01"), L"C://P//a.exe_MA01");
  EXPECT_EQ(rules::ClassRoomMutexName(L"C:\\a.exe", L"", L"x\\y"), L"C://a.exe_x//y");
}

TEST(QuillonText, BufferDirIsTheFirstHostPrefixOfTheUrl) {
  const rules::HostList hosts = {{L"web", L"example.com/app"}, {L"all", L"EXAMPLE.com"}};
  std::wstring host;
  EXPECT_EQ(rules::FindBufferDir(hosts, L"https://example.com/app/x.js", &host), L"web");
  EXPECT_EQ(host, L"example.com/app");
  EXPECT_EQ(rules::FindBufferDir(hosts, L"HTTP://Example.com/other", &host), L"all");
  EXPECT_EQ(rules::FindBufferDir(hosts, L"http://other.org/", &host), L"");
  EXPECT_EQ(host, L"");
}

// A listed prefix ends where the URL does or where a path, port, query or fragment begins: a
// longer host, or another host behind user-info, never takes the listed host's folder (and with
// it, through "Catch-Key", its keys).
TEST(QuillonText, BufferDirPrefixEndsAtAUrlBoundary) {
  const rules::HostList hosts = {{L"a", L"www.a.com"},
                                 {L"app", L"b.com/app"},
                                 {L"slash", L"c.com/s/"},
                                 {L"port", L"d.com:81"},
                                 {L"empty", L""}};
  const struct {
    const wchar_t* url;
    const wchar_t* folder;
  } cases[] = {
      {L"http://www.a.com", L"a"},
      {L"http://www.a.com/x.js", L"a"},
      {L"http://www.a.com:8080/x.js", L"a"},
      {L"http://www.a.com?x=1", L"a"},
      {L"http://www.a.com#top", L"a"},
      {L"http://www.a.com.evil.net/x.js", L""},
      {L"http://www.a.comx/x.js", L""},
      {L"https://b.com/app/x.js", L"app"},
      {L"https://b.com/apple/x.js", L""},
      {L"https://c.com/s/anything", L"slash"},
      {L"https://c.com/sx", L""},
      // A ":" is a port only with digits after it; user-info names another host.
      {L"http://www.a.com:x@evil.net/app.js", L""},
      {L"http://www.a.com:80@evil.net/app.js", L""},
      {L"http://www.a.com@evil.net/app.js", L""},
      {L"http://user:pw@www.a.com/app.js", L""},
      {L"http://www.a.com:/x.js", L""},
      {L"http://www.a.com:8080", L"a"},
      {L"http://www.a.com:8080?x=1", L"a"},
      {L"http://www.a.com/x@y.js", L"a"},  // an "@" in the path is no user-info
      {L"http://www.a.com?next=@evil.net", L"a"},
      {L"https://b.com/app:1/x.js", L""},
      // A prefix with a port of its own takes no second port ("d.com:81:81" is no host of it).
      {L"http://d.com:81/x.js", L"port"},
      {L"http://d.com:81:81/x.js", L""},
      {L"http://d.com:810/x.js", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::FindBufferDir(hosts, c.url, nullptr), c.folder) << c.url;
  }
}

TEST(QuillonText, HttpsSwitchTouchesOnlyTheProtocol) {
  EXPECT_TRUE(rules::IsHttpsProtocol(L"HTTPS://a"));
  EXPECT_FALSE(rules::IsHttpsProtocol(L"http://a"));
  EXPECT_EQ(rules::HttpsToHttp(L"https://a/b"), L"http://a/b");
  EXPECT_EQ(rules::HttpsToHttp(L"ftp://a"), L"ftp://a");
}

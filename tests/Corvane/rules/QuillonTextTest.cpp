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

TEST(QuillonText, HttpsSwitchTouchesOnlyTheProtocol) {
  EXPECT_TRUE(rules::IsHttpsProtocol(L"HTTPS://a"));
  EXPECT_FALSE(rules::IsHttpsProtocol(L"http://a"));
  EXPECT_EQ(rules::HttpsToHttp(L"https://a/b"), L"http://a/b");
  EXPECT_EQ(rules::HttpsToHttp(L"ftp://a"), L"ftp://a");
}

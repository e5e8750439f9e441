// The page methods on identifiers, digests, ciphers, system facts and the portal product's
// information through the plug-in's exports; the taxpayer-list library is a test double beside
// the host program.
#include <gtest/gtest.h>

#include <windows.h>

#include "PageCalls.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "crypto/Des.h"
#include "crypto/Hex.h"
#include "crypto/KeyTexts.h"
#include "crypto/Md5.h"
#include "crypto/OrvoDesContent.h"
#include "ops/SystemOps.h"
#include "support/TestSupport.h"

using pluginhost::PageCalls;

namespace {

// A descriptor file: the upper-case MD5 of the body, then the body enciphered block by block.
std::string DescriptorFile(const std::string& plain) {
  const auto key = crypto::OrvoDesKey(crypto::keys::kDescriptorDesKey);
  crypto::Des des(key.data());
  std::string body = plain;
  const size_t whole = body.size() / 8;
  des.EncryptEcb(reinterpret_cast<const std::uint8_t*>(body.data()),
                 reinterpret_cast<std::uint8_t*>(body.data()), whole);
  const auto digest = crypto::MD5String(body);
  return crypto::ToHexUpper(
             std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size())) +
         body;
}

}  // namespace

TEST(CryptoMethods, DigestsCodesAndCiphersOfTexts) {
  PageCalls page;
  EXPECT_EQ(page.Text(L"GetStrMd5Code", {{L"str", L"abc"}}), L"900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(page.Text(L"GetStrSHA1Code", {{L"str", L"abc"}}),
            L"A9993E364706816ABA3E25717850C26C9CD0D89D");
  // Of the UTF-8 bytes.
  EXPECT_EQ(page.Text(L"GetStrMd5Code", {{L"str", L"中"}}), L"aed1dfbc31703955e64806b799b67645");
  EXPECT_EQ(page.Text(L"Base64Encode", {{L"str", L"中"}}), L"5Lit");
  EXPECT_EQ(page.Text(L"Base64Decode", {{L"str", L"5Lit"}}), L"中");
  // Of the code-page-936 bytes of the three texts.
  EXPECT_EQ(
      page.Text(L"CreateAppKey", {{L"appId", L"a"}, {L"appSecret", L"b"}, {L"timeStamp", L"c"}}),
      L"A9993E364706816ABA3E25717850C26C9CD0D89D");

  const std::wstring plain = L"税务 data";
  const std::wstring withDefault = page.Text(L"AESEncrypt", {{L"data", plain}, {L"key", L""}});
  EXPECT_EQ(page.Text(L"AESEncrypt",
                      {{L"data", plain}, {L"key", text::Utf8ToWide(crypto::keys::kPluginAesKey)}}),
            withDefault);
  EXPECT_EQ(page.Text(L"AESDecrypt", {{L"data", withDefault}}), plain);
  const std::wstring keyed = page.Text(L"AESEncrypt", {{L"data", plain}, {L"key", L"密钥"}});
  EXPECT_NE(keyed, withDefault);
  EXPECT_EQ(page.Text(L"AESDecrypt", {{L"data", keyed}, {L"key", L"密钥"}}), plain);
  const auto malformed = page.Call(L"AESDecrypt", {{L"data", L"XYZ"}});
  EXPECT_EQ(malformed.status, 500);
  EXPECT_EQ(malformed.statusText.find(L"server error: [AESDecrypt]"), 0u);
}

TEST(SystemMethods, IdentifiersTimeStampsAndMachineFacts) {
  PageCalls page;
  const std::wstring guid = page.Text(L"CreateGUID");
  EXPECT_EQ(guid.size(), 38u);
  EXPECT_NE(guid, page.Text(L"CreateGUID"));
  SYSTEMTIME local{};
  ::GetLocalTime(&local);
  FILETIME asFileTime{};
  ::SystemTimeToFileTime(&local, &asFileTime);
  const int64_t localMillis =
      ((int64_t(asFileTime.dwHighDateTime) << 32 | asFileTime.dwLowDateTime) -
       116444736000000000ll) /
      10000;
  const int64_t stamp = std::stoll(page.Text(L"CreateTimeStamp"));
  EXPECT_LT(std::llabs(stamp - localMillis), 60000);  // local time, not UTC

  const std::wstring os = page.Text(L"GetOSInfo");
  for (const wchar_t* member :
       {L"{\"version\":", L",\"win64\":", L",\"country\":\"", L",\"language\":\"",
        L",\"username\":\"", L",\"hostname\":\"", L",\"ip\":\""}) {
    EXPECT_NE(os.find(member), std::wstring::npos) << text::WideToUtf8(member + os);
  }
  EXPECT_EQ(nimbrel::ops::WindowsVersionName(6, 1), L"windows 7");
  EXPECT_EQ(nimbrel::ops::WindowsVersionName(10, 0), L"windows 10");
  EXPECT_EQ(nimbrel::ops::WindowsVersionName(6, 4), L"");

  const std::wstring memory = page.Text(L"GetMemoryStatus");
  EXPECT_EQ(memory.find(L"{\"Usage\":"), 0u);
  EXPECT_NE(memory.find(L",\"totalPhys\":"), std::wstring::npos);
  EXPECT_NE(memory.find(L",\"availVirtual\":"), std::wstring::npos);
  EXPECT_EQ(page.Call(L"GetMacAddress").mimeType, L"application/json");
}

TEST(PortalMethods, ApplicationDescriptorFilesAreReadByTag) {
  PageCalls page;
  testing_support::ScratchDir dir;
  const std::string content =
      "<ROOT><VERSION>1.2</VERSION><SUBAPPNAME>\xD5\xF7\xCA\xD5</SUBAPPNAME>"
      "<ENABLE>True</ENABLE><VISIBLE>no</VISIBLE></ROOT>";
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"app.cfg", DescriptorFile(content)));
  EXPECT_EQ(page.Text(L"GetZQPortalAppInfo", {{L"filename", dir / L"app.cfg"}}),
            L"{\"version\":\"1.2\",\"appName\":\"征收\",\"enable\":true,\"visible\":false}");
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"bad.cfg", "0123" + DescriptorFile(content)));
  EXPECT_EQ(page.Text(L"GetZQPortalAppInfo", {{L"filename", dir / L"bad.cfg"}}), L"null");
}

// Runs beside a copy of the taxpayer-list library in its own host folder (a scratch folder).
TEST(PortalMethods, DISABLED_TaxpayerListChild) {
  PageCalls page;
  const auto list = [&](const std::wstring& request) {
    return page.Text(L"GetZQPortalNsrInfos", {{L"zqpath", request}});
  };
  EXPECT_EQ(list(L"D:\\征收"), L"[{\"zqpath\":\"D:\\征收\"}]");
  EXPECT_EQ(list(L"fail"), L"[]");
  EXPECT_EQ(list(L"empty"), L"[]");
  // An output that fills the buffer is read up to the buffer's end, never past it.
  EXPECT_EQ(list(L"full"), std::wstring(1048575, L'x'));
  // A text the library put in place of the buffer is read; the library keeps its memory.
  EXPECT_EQ(list(L"own"), L"[\"own\"]");
  ::DeleteFileW((testing_support::ExeDir() + L"NsrsbhRegList.dll").c_str());
  EXPECT_EQ(list(L"gone"), L"[]");
}

TEST(PortalMethods, TheTaxpayerListComesFromTheLibraryBesideTheHostProgram) {
  testing_support::ScratchDir dir;
  ASSERT_TRUE(testing_support::CopyFake(L"NsrsbhRegList.dll", dir / L"NsrsbhRegList.dll"));
  EXPECT_EQ(testing_support::RunTestInChild("PortalMethods.DISABLED_TaxpayerListChild",
                                            {{}, 60000, dir.path()}),
            0u);
  // The library's journal shows that the child called it (before it was removed), and the
  // trace log beside the host program the failures, but nothing for the missing library.
  EXPECT_EQ(testing_support::JournalLines(dir.path(), L"NsrsbhRegList").size(), 5u);
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((dir / L"nimbrel_machine_tests_*.log").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  ::FindClose(find);
  const std::string trace = testing_support::ReadFileBytes(dir / found.cFileName);
  const auto ansi = [](const wchar_t* text) {
    std::string bytes(256, '\0');
    bytes.resize(::WideCharToMultiByte(CP_ACP, 0, text, -1, bytes.data(), 256, nullptr, nullptr) -
                 1);
    return bytes;
  };
  EXPECT_NE(trace.find(ansi(L"[TNativeMethod.GetZQPortalNsrInfos]路径无效")), std::string::npos);
  EXPECT_NE(trace.find(ansi(L"调用GetNsrRegList接口接口返回的信息为空！")), std::string::npos);
  EXPECT_EQ(trace.find("gone"), std::string::npos);
}

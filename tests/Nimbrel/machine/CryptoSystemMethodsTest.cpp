// The page methods on identifiers, digests, ciphers, system facts and the portal product's
// information through the plug-in's exports; the taxpayer-list library is a test double beside
// the host program.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "PageCalls.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "crypto/Des.h"
#include "crypto/Hex.h"
#include "crypto/KeyTexts.h"
#include "crypto/Md5.h"
#include "crypto/OrvoDesContent.h"
#include "machine/SystemOps.h"
#include "support/TestSupport.h"

using pluginhost::PageCalls;
using json = nlohmann::ordered_json;

namespace {

// ordered_json keeps members in the order of the parsed text, so comparing this list checks the
// order of the members as well as their presence. The default json type would sort them and hide a
// wrong order.
std::vector<std::string> KeysOf(const json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// A descriptor file: the upper-case MD5 of the body, then the body enciphered block by block.
std::string DescriptorFile(const std::string& plain) {
  const auto key = crypto::OrvoDesKey(crypto::keys::kDescriptorDesKey);
  crypto::Des des(key.data());
  std::string body = plain;
  // Only whole 8-byte blocks are enciphered, in place; a shorter tail stays plain. The 106-byte
  // text used below gives 13 blocks, so its last 2 bytes are left as they are.
  const size_t whole = body.size() / 8;
  des.EncryptEcb(reinterpret_cast<const std::uint8_t*>(body.data()),
                 reinterpret_cast<std::uint8_t*>(body.data()), whole);
  // Taken after the enciphering, so the digest covers the bytes as stored, including the plain
  // tail. It takes up the first 32 characters of the file.
  const auto digest = crypto::MD5String(body);
  return crypto::ToHexUpper(
             std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size())) +
         body;
}

}  // namespace

TEST(CryptoMethods, DigestsCodesAndCiphersOfTexts) {
  PageCalls page;
  // The comparison is exact, so letter case is part of the contract: the MD5 text is lower case,
  // the SHA-1 text upper case. CreateAppKey below must give the SHA-1 of "abc" for "a", "b" and
  // "c", which shows that it joins its three texts in that order without a separator.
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
  // Naming kPluginAesKey outright must give the same text as the call above, which pins the
  // default key. Equal output also means that the cipher text depends on nothing random: the same
  // data and key give the same result.
  EXPECT_EQ(page.Text(L"AESEncrypt",
                      {{L"data", plain}, {L"key", text::Utf8ToWide(crypto::keys::kPluginAesKey)}}),
            withDefault);
  // Here the key member is left out altogether, and the default must still apply.
  EXPECT_EQ(page.Text(L"AESDecrypt", {{L"data", withDefault}}), plain);
  const std::wstring keyed = page.Text(L"AESEncrypt", {{L"data", plain}, {L"key", L"密钥"}});
  EXPECT_NE(keyed, withDefault);
  EXPECT_EQ(page.Text(L"AESDecrypt", {{L"data", keyed}, {L"key", L"密钥"}}), plain);
  const auto malformed = page.Call(L"AESDecrypt", {{L"data", L"XYZ"}});
  EXPECT_EQ(malformed.status, 500);
  // Position 0 means that the status text starts with this prefix; what follows it is left open.
  EXPECT_EQ(malformed.statusText.find(L"server error: [AESDecrypt]"), 0u);
}

TEST(SystemMethods, IdentifiersAndTimeStamps) {
  PageCalls page;
  const std::wstring guid = page.Text(L"CreateGUID");
  // 32 hexadecimal digits, 4 hyphens and the 2 braces.
  EXPECT_EQ(guid.size(), 38u);
  EXPECT_NE(guid, page.Text(L"CreateGUID"));
  SYSTEMTIME local{};
  ::GetLocalTime(&local);
  FILETIME asFileTime{};
  ::SystemTimeToFileTime(&local, &asFileTime);
  // A FILETIME counts 100-nanosecond ticks from 1601. Subtracting the ticks up to 1970 and
  // dividing by 10000 gives milliseconds since 1970, still on the local clock because the
  // SYSTEMTIME was local.
  const int64_t localMillis =
      ((int64_t(asFileTime.dwHighDateTime) << 32 | asFileTime.dwLowDateTime) -
       116444736000000000ll) /
      10000;
  const int64_t stamp = std::stoll(page.Text(L"CreateTimeStamp"));
  // One minute allows for the time between the two readings, yet is far less than a time zone's
  // offset, so a UTC stamp fails on any machine whose local time differs from UTC.
  EXPECT_LT(std::llabs(stamp - localMillis), 60000);  // local time, not UTC

  EXPECT_EQ(nimbrel::machine::WindowsVersionName(6, 1), L"windows 7");
  EXPECT_EQ(nimbrel::machine::WindowsVersionName(10, 0), L"windows 10");
  // A version without a known name gives an empty text; the machine facts test relies on this to
  // decide whether "name" is expected.
  EXPECT_EQ(nimbrel::machine::WindowsVersionName(6, 4), L"");
}

// The network adapters: a JSON array of the installed cards that have a permanent address, each
// with its registry key, its description and its address, ordered by address, no address twice.
TEST(SystemMethods, MacAddressesAreTheInstalledCards) {
  PageCalls page;
  const pluginhost::Answer answer = page.Call(L"GetMacAddress");
  EXPECT_EQ(answer.mimeType, L"application/json");
  const auto cards = json::parse(answer.body);
  ASSERT_TRUE(cards.is_array()) << answer.body;
  const std::wstring root = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\";
  std::string previous;
  for (const auto& card : cards) {
    EXPECT_EQ(KeysOf(card), (std::vector<std::string>{"id", "desc", "mac"})) << card.dump();
    const std::string mac = card.value("mac", "");
    unsigned b[6] = {};
    char rest = 0;
    // The trailing %c catches anything behind the sixth pair: the result would then be 7, so 6
    // means that the address ends there.
    EXPECT_EQ(std::sscanf(mac.c_str(), "%2X-%2X-%2X-%2X-%2X-%2X%c", &b[0], &b[1], &b[2], &b[3],
                          &b[4], &b[5], &rest),
              6)
        << mac;
    // The addresses are compared as text. The strict comparison rejects a repeated address, and as
    // previous starts empty, it also rejects an empty first one.
    EXPECT_LT(previous, mac) << "ordered by address, each once";
    previous = mac;
    wchar_t desc[256] = {};
    // RegGetValueW takes the size in bytes and overwrites it with the length it read, so it has to
    // be set anew for each card.
    DWORD size = sizeof desc;
    const std::wstring key = root + text::Utf8ToWide(card.value("id", ""));
    EXPECT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"Description", RRF_RT_REG_SZ,
                             nullptr, desc, &size),
              ERROR_SUCCESS)
        << card.dump();
    EXPECT_EQ(text::WideToUtf8(desc), card.value("desc", ""));
  }
}

// The facts of the machine are the system's own values, in their members' order.
TEST(SystemMethods, MachineFactsAreTheSystemsOwnValues) {
  PageCalls page;
  using Numbers = void(WINAPI*)(DWORD*, DWORD*, DWORD*);
  DWORD major = 0, minor = 0, build = 0;
  // The function is looked up by name in ntdll, which is loaded in every Windows process.
  reinterpret_cast<Numbers>(reinterpret_cast<void*>(::GetProcAddress(
      ::GetModuleHandleW(L"ntdll.dll"), "RtlGetNtVersionNumbers")))(&major, &minor, &build);
  const auto os = json::parse(text::WideToUtf8(page.Text(L"GetOSInfo")));
  const std::string name = text::WideToUtf8(nimbrel::machine::WindowsVersionName(major, minor));
  std::vector<std::string> keys = {"version",  "win64",    "name",     "country",
                                   "language", "username", "hostname", "ip"};
  // "name" is the third member, index 2, and is expected to be absent when the version has no
  // known name. The later check with an empty default holds in that case too.
  if (name.empty()) keys.erase(keys.begin() + 2);
  EXPECT_EQ(KeysOf(os), keys) << os.dump();
  // The version is a JSON number made of major and minor, so 6 and 1 read as 6.1 and 10 and 0 as
  // 10.
  EXPECT_DOUBLE_EQ(os.value("version", 0.0),
                   std::stod(std::to_string(major) + "." + std::to_string(minor)));
  BOOL wow64 = FALSE;
  ::IsWow64Process(::GetCurrentProcess(), &wow64);
  // A 64-bit process can run only on 64-bit Windows; a 32-bit one runs under WOW64 there, so
  // either sign proves a 64-bit system.
  EXPECT_EQ(os.value("win64", false), sizeof(void*) == 8 || wow64);
  EXPECT_EQ(os.value("name", std::string()), name);
  wchar_t country[16] = {}, language[16] = {}, user[256] = {}, host[256] = {};
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, country, 16);
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, language, 16);
  // Both lengths count characters, not bytes, and are overwritten by the calls.
  DWORD userLength = 256, hostLength = 256;
  ::GetUserNameW(user, &userLength);
  ::GetComputerNameW(host, &hostLength);
  EXPECT_EQ(os.value("country", ""), text::WideToUtf8(country));
  EXPECT_EQ(os.value("language", ""), text::WideToUtf8(language));
  EXPECT_EQ(os.value("username", ""), text::WideToUtf8(user));
  EXPECT_EQ(os.value("hostname", ""), text::WideToUtf8(host));
  unsigned a = 0, b = 0, c = 0, d = 0;
  char rest = 0;
  // As with the card addresses, a result of 4 and not 5 means that nothing follows the fourth
  // number.
  EXPECT_EQ(std::sscanf(os.value("ip", "").c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest), 4)
      << os.dump();

  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  ::GlobalMemoryStatus(&status);
  const auto memory = json::parse(text::WideToUtf8(page.Text(L"GetMemoryStatus")));
  EXPECT_EQ(KeysOf(memory),
            (std::vector<std::string>{"Usage", "totalPhys", "availPhys", "totalPageFile",
                                      "availPageFile", "totalVirtual", "availVirtual"}));
  // Totals do not move between the two readings, so they must match exactly. The available amounts
  // do, so they are only held against the totals.
  EXPECT_EQ(memory.value("totalPhys", 0ull), status.dwTotalPhys);
  EXPECT_EQ(memory.value("totalVirtual", 0ull), status.dwTotalVirtual);
  // The defaults here and below lie outside the accepted range, so a missing member fails instead
  // of passing unnoticed.
  EXPECT_LE(memory.value("Usage", 101), 100);
  EXPECT_LE(memory.value("availPhys", ~0ull), status.dwTotalPhys);
  EXPECT_LE(memory.value("availVirtual", ~0ull), status.dwTotalVirtual);
}

TEST(PortalMethods, ApplicationDescriptorFilesAreReadByTag) {
  PageCalls page;
  testing_support::ScratchDir dir;
  const std::string content =
      "<ROOT><VERSION>1.2</VERSION><SUBAPPNAME>\xD5\xF7\xCA\xD5</SUBAPPNAME>"
      "<ENABLE>True</ENABLE><VISIBLE>no</VISIBLE></ROOT>";
  // The tags come back under other names and types: SUBAPPNAME as "appName", and "True" and "no"
  // as JSON booleans.
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"app.cfg", DescriptorFile(content)));
  EXPECT_EQ(page.Text(L"GetZQPortalAppInfo", {{L"filename", dir / L"app.cfg"}}),
            L"{\"version\":\"1.2\",\"appName\":\"征收\",\"enable\":true,\"visible\":false}");
  // Four extra characters push the digest and the body along, so the file no longer starts with
  // the digest of what follows it. The method must answer null, not fail.
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"bad.cfg", "0123" + DescriptorFile(content)));
  EXPECT_EQ(page.Text(L"GetZQPortalAppInfo", {{L"filename", dir / L"bad.cfg"}}), L"null");
}

// Runs beside a copy of the taxpayer-list library in its own host folder (a scratch folder).
TEST(PortalMethods, DISABLED_TaxpayerListChild) {
  // Disabled so that a plain run skips it; the test below starts it by name in a child process.
  // The order of the calls matters: the faults file must be gone before "again", and the library
  // is deleted last because no later call could reach it.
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
  // A fault inside the library ends only the call.
  const std::wstring faults = testing_support::ExeDir() + L"NsrsbhRegList.faults.txt";
  ASSERT_TRUE(testing_support::WriteFileBytes(faults, "GetNsrRegList\r\n"));
  EXPECT_EQ(list(L"faulting"), L"[]");
  ::DeleteFileW(faults.c_str());
  // A normal answer straight after the fault shows that the failed call left nothing behind that
  // blocks the next one.
  EXPECT_EQ(list(L"again"), L"[{\"zqpath\":\"again\"}]");
  ::DeleteFileW((testing_support::ExeDir() + L"NsrsbhRegList.dll").c_str());
  // Windows does not delete a DLL that is still mapped, so this also shows that the method had let
  // go of the library after the call before; otherwise the file would remain and "gone" would be
  // answered with an entry.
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
  EXPECT_EQ(testing_support::JournalLines(dir.path(), L"NsrsbhRegList").size(), 6u);
  // The log's name has a varying part, hence the search. cFileName holds the bare name without its
  // folder, so the folder is put in front again for reading.
  WIN32_FIND_DATAW found;
  ASSERT_TRUE(
      win::UniqueFind(::FindFirstFileW((dir / L"nimbrel_machine_tests_*.log").c_str(), &found)));
  const std::string trace = testing_support::ReadFileBytes(dir / found.cFileName);
  // The log is searched as bytes in the system's ANSI code page, so the expected texts are
  // converted to it first. With -1 as the length, the count returned includes the terminator,
  // which is taken off again: "abc" gives 4 and is cut to 3. A text must fit into 256 bytes with
  // its terminator.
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

// The page methods on the registry, INI files and the clipboard through the plug-in's exports,
// against Wine's real registry, profile functions and clipboard.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "PageCalls.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "support/TestSupport.h"

using pluginhost::PageCalls;

namespace {

// A registry key of this test under HKEY_CURRENT_USER, deleted at the end.
class RegistryMethods : public ::testing::Test {
 protected:
  // GoogleTest also runs this after a failed ASSERT_, so the key does not outlive a broken test.
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }
  PageCalls page;
  // The process id keeps test programs that run at the same time out of each other's keys.
  const std::wstring key =
      L"Software\\CorvaneMachineTest" + std::to_wstring(::GetCurrentProcessId());
  // Root "1" is HKEY_CURRENT_USER, where Raw reads the value back. The key and the value name
  // travel as one text, parted at the last backslash, so `name` may itself hold a sub-key, as in
  // "Sub\Value".
  bool Set(const std::wstring& name, const std::wstring& value, const wchar_t* root = L"1") {
    return page.Bool(L"SetRegKeyValue",
                     {{L"root", root}, {L"keyname", key + L"\\" + name}, {L"keyvalue", value}});
  }
  std::wstring Get(const std::wstring& name, const wchar_t* root = L"1") {
    return page.Text(L"GetRegKeyValue", {{L"root", root}, {L"keyname", key + L"\\" + name}});
  }
  // The value's type and raw bytes as stored.
  std::string Raw(const std::wstring& name, DWORD& type) {
    // A value of more than 256 bytes makes the read fail and would be reported as "absent".
    BYTE data[256] = {};
    DWORD size = sizeof data;
    type = 0;
    // The unnamed value of a key is asked for with a null name, which callers of Raw write as an
    // empty one.
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.empty() ? nullptr : name.c_str(),
                       RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size) != ERROR_SUCCESS) {
      return "absent";
    }
    // Built with its length, so that zero bytes inside the value are kept.
    return std::string(reinterpret_cast<char*>(data), size);
  }
};

}  // namespace

TEST_F(RegistryMethods, ValuesAreWrittenAsDwordsOrTerminatedStrings) {
  DWORD type = 0;
  EXPECT_TRUE(Set(L"Mode", L"0x10"));
  // "0x10" is stored as the number 16, four bytes with the lowest first. The length is given
  // because the literal holds zeros.
  EXPECT_EQ(Raw(L"Mode", type), std::string("\x10\0\0\0", 4));
  EXPECT_EQ(type, DWORD(REG_DWORD));
  // The prefix with something after it is enough for a number: digits that are not hexadecimal
  // give 0, not a string and not a failure.
  EXPECT_TRUE(Set(L"Bad", L"0xZZ"));
  EXPECT_EQ(Raw(L"Bad", type), std::string(4, '\0'));

  // Strings carry their terminating zero.
  EXPECT_TRUE(Set(L"Text", L"0x"));
  // "0x" with nothing after it stays a string: two characters and the closing zero at two bytes
  // each make 6.
  EXPECT_EQ(Raw(L"Text", type), std::string("0\0x\0\0\0", 6));
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_TRUE(Set(L"中文名", L"税务"));
  EXPECT_EQ(Get(L"中文名"), L"税务");
  // "(default)" is not stored as a name but stands for the key's unnamed value, which the raw read
  // with an empty name confirms.
  EXPECT_TRUE(Set(L"(default)", L"默认"));
  EXPECT_EQ(Raw(L"", type), std::string("\xD8\x9E\xA4\x8B\0\0", 6));
  EXPECT_EQ(Get(L"(default)"), L"默认");

  // No root is passed here, and the key is still looked up under HKEY_CURRENT_USER.
  EXPECT_TRUE(page.Bool(L"RegKeyExists", {{L"keyname", key + L"\\Text"}}));
  // A closing backslash asks for the key itself; without one the last part is taken as a value's
  // name.
  EXPECT_TRUE(page.Bool(L"RegKeyExists", {{L"keyname", key + L"\\"}}));
  EXPECT_FALSE(page.Bool(L"RegKeyExists", {{L"keyname", key + L"\\Absent"}}));
  // A root that is no number is root 0 (HKEY_CLASSES_ROOT), where the value is not.
  EXPECT_EQ(Get(L"Text", L"x"), L"");
}

TEST_F(RegistryMethods, ValuesAndKeysAreDeleted) {
  // Writing the value also creates the key Sub, which the refusal below depends on.
  ASSERT_TRUE(Set(L"Sub\\Value", L"v"));
  ASSERT_TRUE(Set(L"Other", L"o"));
  EXPECT_TRUE(page.Bool(L"DeleteRegKey", {{L"root", L"1"}, {L"keyname", key + L"\\Other"}}));
  EXPECT_FALSE(page.Bool(L"RegKeyExists", {{L"keyname", key + L"\\Other"}}));
  // A key with sub-keys stays; an empty one goes.
  EXPECT_FALSE(page.Bool(L"DeleteRegKey", {{L"root", L"1"}, {L"keyname", key + L"\\"}}));
  // Sub still holds its value "v" when it goes, so only sub-keys keep a key from being deleted,
  // not values.
  EXPECT_TRUE(page.Bool(L"DeleteRegKey", {{L"root", L"1"}, {L"keyname", key + L"\\Sub\\"}}));
  // The same call that was refused above succeeds now that Sub is gone.
  EXPECT_TRUE(page.Bool(L"DeleteRegKey", {{L"root", L"1"}, {L"keyname", key + L"\\"}}));
  EXPECT_FALSE(page.Bool(L"RegKeyExists", {{L"keyname", key + L"\\"}}));
  // A lone backslash names no key and must be refused, so that the call can't fall on the root
  // itself.
  EXPECT_FALSE(page.Bool(L"DeleteRegKey", {{L"root", L"1"}, {L"keyname", L"\\"}}));
}

TEST(IniMethods, SectionsKeysAndValuesInChineseAndAtLength) {
  PageCalls page;
  testing_support::ScratchDir dir;
  const std::wstring file = dir / L"配置.ini";
  const auto set = [&](const std::wstring& section, const std::wstring& key,
                       const std::wstring& value) {
    return page.Bool(
        L"SetIniValue",
        {{L"filename", file}, {L"section", section}, {L"key", key}, {L"value", value}});
  };
  // Long enough that a read with a small fixed buffer would cut it short, which the comparisons
  // below would show.
  const std::wstring longValue(5000, L'长');
  EXPECT_TRUE(set(L"常规", L"名称", L"税务"));
  EXPECT_TRUE(set(L"常规", L"长", longValue));
  EXPECT_TRUE(set(L"B", L"k", L"v"));
  EXPECT_EQ(page.Text(L"GetIniSections", {{L"filename", file}}), L"[\"常规\",\"B\"]");
  EXPECT_EQ(
      page.Text(L"GetIniValue", {{L"filename", file}, {L"section", L"常规"}, {L"key", L"名称"}}),
      L"税务");
  EXPECT_EQ(
      page.Text(L"GetIniValue", {{L"filename", file}, {L"section", L"常规"}, {L"key", L"长"}}),
      longValue);
  // The key is missing from an existing section, so the caller's `def` comes back.
  EXPECT_EQ(
      page.Text(L"GetIniValue",
                {{L"filename", file}, {L"section", L"B"}, {L"key", L"none"}, {L"def", L"缺省"}}),
      L"缺省");
  // The pairs come as JSON objects in the order they were written to the file.
  EXPECT_EQ(
      page.Text(L"GetIniSectionValues", {{L"filename", file}, {L"section", L"常规"}}),
      L"[{\"key\":\"名称\",\"value\":\"税务\"},{\"key\":\"长\",\"value\":\"" + longValue + L"\"}]");

  EXPECT_TRUE(
      page.Bool(L"DeleteIniKey", {{L"filename", file}, {L"section", L"常规"}, {L"key", L"长"}}));
  EXPECT_EQ(page.Text(L"GetIniSectionValues", {{L"filename", file}, {L"section", L"常规"}}),
            L"[{\"key\":\"名称\",\"value\":\"税务\"}]");
  EXPECT_TRUE(page.Bool(L"DeleteIniSection", {{L"filename", file}, {L"section", L"常规"}}));
  EXPECT_EQ(page.Text(L"GetIniSections", {{L"filename", file}}), L"[\"B\"]");
  // A missing file gives an empty list like a file without sections, not an error.
  EXPECT_EQ(page.Text(L"GetIniSections", {{L"filename", dir / L"absent.ini"}}), L"[]");
}

TEST(ClipboardMethods, TextGoesToTheClipboardInTheSystemCodePage) {
  PageCalls page;
  EXPECT_TRUE(page.Bool(L"CopyStrToClip", {{L"str", L"税务abc"}}));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  // The handle stays the clipboard's property: it is not freed here, and its text is copied before
  // the clipboard is closed.
  HANDLE data = ::GetClipboardData(CF_TEXT);
  const char* text = data ? static_cast<const char*>(::GlobalLock(data)) : nullptr;
  const std::string copied = text ? text : "";
  if (text) ::GlobalUnlock(data);
  ::CloseClipboard();
  EXPECT_EQ(copied, win::WideToAnsi(L"税务abc"));
  // Pins the bytes themselves, two for each Chinese character, so the test needs a system whose
  // code page is the Chinese one (936).
  EXPECT_EQ(copied,
            "\xCB\xB0\xCE\xF1"
            "abc");
}

/*
 * Checks the registry and INI readers against real data: values under a temporary key of the
 * current user, and an INI file in a scratch folder. Each registry test creates a TestKey, fills
 * it with exact byte sequences and then reads it back through path texts, in which the part after
 * the last backslash names the value. The key's destructor removes everything again, also when an
 * expectation fails.
 */
#include <gtest/gtest.h>

#include "OsTools/FileFacts.h"
#include "OsTools/RegistryRead.h"
#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ExeDir;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

// A registry key of this test process under HKEY_CURRENT_USER, removed at the end.
class TestKey {
 public:
  // The test's name and the process id make the key unique, so test runs at the same time do not
  // share or delete each other's values.
  TestKey() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::string("Software\\NimpubTest\\") + info->name() + "_" +
            std::to_string(::GetCurrentProcessId());
    ::RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      key_.put(), nullptr);
  }
  ~TestKey() {
    // The own handle is closed first, so that none is left open on the key when its tree is
    // deleted.
    key_.reset();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
  }
  const std::string& path() const { return path_; }
  // Writes exactly data.size() bytes: a terminating zero is stored only if the caller counted it
  // in. A null name sets the key's unnamed value.
  void Set(const char* name, DWORD type, const std::string& data) {
    ::RegSetValueExA(key_.get(), name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                     DWORD(data.size()));
  }

 private:
  std::string path_;
  win::UniqueRegKey key_;
};

TEST(RegistryRead, RegPathExistsTestsTheKeyOrTheValue) {
  TestKey key;
  // Length 2 takes in the literal's own terminating zero: the bytes are 'v' and 0.
  key.Set("Name", REG_SZ, std::string("v", 2));
  // A trailing backslash asks for the key itself, otherwise the last part is a value name.
  // "Absent" is glued to the key's name and so names a sibling key that was never created.
  const std::pair<std::string, bool> cases[] = {
      {key.path() + "\\", true},
      {key.path() + "\\Name", true},
      {key.path() + "\\Missing", false},
      {key.path() + "Absent\\", false},
      {key.path() + "Absent\\Name", false},
  };
  for (const auto& [path, exists] : cases)
    EXPECT_EQ(nimbrel::ostools::RegPathExists(path), exists) << path;
}

TEST(RegistryRead, ReadRegPathValueStopsAtTheFirstZeroOrTheDataEnd) {
  TestKey key;
  key.Set("Text", REG_SZ, std::string("abc", 4));
  // Six bytes: "ab", a zero, "cd" and the final zero. Reading has to stop after two characters.
  key.Set("TwoParts", REG_SZ, std::string("ab\0cd", 6));
  // Three bytes with no zero at all, so only the data's length can end the text.
  key.Set("Unterminated", REG_BINARY, "xyz");
  key.Set(nullptr, REG_SZ, std::string("unnamed", 8));
  // The unnamed value is reached through "(default)"; an empty name after the backslash gives ""
  // although that value is set.
  const std::pair<std::string, std::string> cases[] = {
      {"\\Text", "abc"},          {"\\TwoParts", "ab"}, {"\\Unterminated", "xyz"},
      {"\\(default)", "unnamed"}, {"\\", ""},           {"\\Missing", ""},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(nimbrel::ostools::ReadRegPathValue(HKEY_CURRENT_USER, key.path() + value), expected)
        << value;
  }
  // The same path below another root finds nothing, so the root passed in is the one that is
  // searched.
  EXPECT_EQ(nimbrel::ostools::ReadRegPathValue(HKEY_LOCAL_MACHINE, key.path() + "\\Text"), "");
}

TEST(IniRead, ReadIniValueWithDefaultsLongValuesAndHostRelativeNames) {
  ScratchDir dir;
  // Long enough to be cut off by a fixed buffer of, say, 1024 characters.
  const std::string longValue(3000, 'x');
  ASSERT_TRUE(WriteFileBytes(dir / L"a.ini", "[s]\r\nk=v1\r\nlong=" + longValue + "\r\n"));
  // Cutting off the length of ExeDir gives a relative name only because the scratch folder lies
  // below it.
  const std::wstring relative = (dir / L"a.ini").substr(ExeDir().size());
  EXPECT_EQ(nimbrel::ostools::ReadIniValue(dir / L"a.ini", L"s", L"k", L"d"), L"v1");
  EXPECT_EQ(nimbrel::ostools::ReadIniValue(relative, L"s", L"k", L"d"), L"v1");
  EXPECT_EQ(nimbrel::ostools::ReadIniValue(dir / L"a.ini", L"s", L"absent", L"d"), L"d");
  EXPECT_EQ(nimbrel::ostools::ReadIniValue(dir / L"a.ini", L"s", L"long", L""),
            win::AnsiToWide(longValue));
}

}  // namespace

// Files: encodings and byte-order marks on save and load, and names beyond the ANSI code page.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Json/JsonIntf.h"

#ifdef _WIN32
#include "Win/Handle.h"
#include "support/TestSupport.h"
#endif

using namespace json;
namespace fs = std::filesystem;

namespace {

// A scratch folder of its own per test case (test cases run in parallel processes).
class JsonFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("json_" + std::string(info->name()) + "_" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::wstring Path(const std::wstring& name) const { return (dir_ / name).wstring(); }
  static std::string Read(const std::wstring& path) {
    std::ifstream in(fs::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::wstring& path, const std::string& bytes) {
    std::ofstream(fs::path(path), std::ios::binary) << bytes;
  }

  fs::path dir_;
};

}  // namespace

TEST_F(JsonFileTest, SaveEncodings) {
  const IJsonObjectPtr o = JsonObjectFromText(L"{\"a\":\"x\"}");
  struct Case {
    const wchar_t* encoding;
    std::string bytes;
  } cases[] = {
      {L"utf8", "\xEF\xBB\xBF{\"a\":\"x\"}"},
      {L"utf-8", "\xEF\xBB\xBF{\"a\":\"x\"}"},
      {L"unicode", std::string("\xFF\xFE{\0\"\0a\0\"\0:\0\"\0x\0\"\0}\0", 20)},
      {L"", "{\"a\":\"x\"}"},
  };
  for (const Case& c : cases) {
    const std::wstring path = Path(L"out.json");
    o->SaveToFile(path, c.encoding);
    EXPECT_EQ(Read(path), c.bytes);
    EXPECT_EQ(JsonValueFromFile(path)->AsObject()->GetString(L"a"), L"x");
  }
}

TEST_F(JsonFileTest, UnknownEncodingRaisesBeforeTheFileIsTouched) {
  const std::wstring path = Path(L"keep.json");
  Write(path, "old");
  try {
    JsonObjectFromText(L"{}")->SaveToFile(path, L"UTF-8");
    FAIL();
  } catch (const EJsonException& e) {
    EXPECT_EQ(e.Message(), L"<TJsonObject>Can not support UTF-8 encode!");
  }
  EXPECT_EQ(Read(path), "old");
}

TEST_F(JsonFileTest, LoadByByteOrderMarkAndShortFiles) {
  struct Case {
    std::string bytes;
    JsonKind kind;
    int count;
  } cases[] = {
      {"\xEF\xBB\xBF{\"a\":1}", jvObject, 1},
      {"\xFF\xFE", jvNull, 0},  // two bytes are never a byte-order mark
      {"{}", jvObject, 0},
      {"", jvObject, 0},  // shorter than 2 characters: the empty object stays
      {"[1,2]", jvArray, 2},
  };
  for (const Case& c : cases) {
    const std::wstring path = Path(L"in.json");
    Write(path, c.bytes);
    const IJsonValuePtr v = JsonValueFromFile(path);
    EXPECT_EQ(v->Kind(), c.kind) << c.bytes;
    if (c.kind == jvObject) {
      EXPECT_EQ(v->AsObject()->Count(), c.count);
    } else if (c.kind == jvArray) {
      EXPECT_EQ(JsonArrayFromFile(path)->Count(), c.count);
    }
  }
}

TEST_F(JsonFileTest, MissingFileRaisesThePlatformError) {
  EXPECT_THROW(JsonValueFromFile(Path(L"none.json")), std::system_error);
}

#ifdef _WIN32
TEST_F(JsonFileTest, FileBeyondFourGigabytesIsRefusedNotCut) {
  // "[1]" followed by 4 GiB of (sparse) zeros: a size cut to 32 bits would read just "[1]".
  const std::wstring path = Path(L"huge.json");
  Write(path, "[1]");
  {
    const win::UniqueFile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER end{};
    end.QuadPart = (1LL << 32) + 3;
    ASSERT_TRUE(::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) &&
                ::SetEndOfFile(file.get()));
  }
  EXPECT_THROW(JsonValueFromFile(path), std::system_error);
}
#endif

TEST_F(JsonFileTest, FileNamesOutsideTheAnsiCodePageWork) {
  // Thai letters and a CJK one (joined as text: natively the C locale cannot convert them).
  const std::wstring path = dir_.wstring() + L"/\u0e01\u0e02\u4e2d.json";
  const IJsonArrayPtr a = JsonArrayFromText(L"[\"\u0e01\"]");
  a->SaveToFile(path, L"utf8");
  EXPECT_EQ(JsonArrayFromFile(path)->GetString(0), L"\u0e01");
}

#ifdef _WIN32
namespace {

// Large enough that a save takes many milliseconds (the window in which a writer in place would
// leave a cut file).
IJsonArrayPtr BigArray() {
  constexpr std::size_t kChars = 8 * 1024 * 1024;
  const IJsonArrayPtr a = JsonArrayFromText(L"[]");
  a->AddString(std::wstring(kChars, L'x'));
  return a;
}

constexpr char kSaverChild[] = "JsonFileEnd.DISABLED_ChildSavesWithoutEnd";

}  // namespace

TEST(JsonFileEnd, DISABLED_ChildSavesWithoutEnd) {
  const std::wstring path = testing_support::EnvVar(L"JSON_SAVE_TARGET");
  const win::UniqueHandle saved(
      ::OpenEventW(EVENT_MODIFY_STATE, FALSE, testing_support::EnvVar(L"JSON_SAVE_EVENT").c_str()));
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(saved);
  const IJsonArrayPtr a = BigArray();
  for (;;) {
    a->SaveToFile(path, L"");
    ::SetEvent(saved.get());
  }
}

// A process ended in the middle of a save (a crash, the client's own TerminateProcess) leaves the
// file whole: the save goes to a temporary file that then replaces the target.
TEST_F(JsonFileTest, ASaveEndedHalfWayLeavesTheFileWhole) {
  const std::wstring path = Path(L"state.json");
  BigArray()->SaveToFile(path, L"");
  const std::string whole = Read(path);
  const std::wstring eventName = L"JsonFileEnd." + std::to_wstring(::GetCurrentProcessId());
  const win::UniqueHandle saved(::CreateEventW(nullptr, FALSE, FALSE, eventName.c_str()));
  testing_support::ChildOptions options;
  options.env = {{L"JSON_SAVE_TARGET", path}, {L"JSON_SAVE_EVENT", eventName}};
  const win::UniqueHandle child(testing_support::StartTestInChild(kSaverChild, options));
  ASSERT_TRUE(child);
  // The child is ended after its third save, or at once when the file is seen shorter than whole
  // (a save in place, cut short by the end that follows).
  int saves = 0;
  for (int polls = 0; saves < 3 && polls < 60000; ++polls) {
    if (::WaitForSingleObject(saved.get(), 1) == WAIT_OBJECT_0) ++saves;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
        data.nFileSizeLow < whole.size()) {
      break;
    }
  }
  ::TerminateProcess(child.get(), 9);
  ASSERT_EQ(::WaitForSingleObject(child.get(), 30000), WAIT_OBJECT_0);
  EXPECT_TRUE(testing_support::ChildRanTests(child.get(), kSaverChild));
  const std::string after = Read(path);
  EXPECT_EQ(after.size(), whole.size());
  EXPECT_TRUE(after == whole);
}
#endif

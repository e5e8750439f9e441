// The application repository and the usage keeper through the plug-in's exports, against the
// repository's double in the shared service folder under the test's own system drive.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstring>

#include "BridgePage.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"

using nlohmann::json;
using ::testing::ElementsAre;

namespace {

std::string U8(const std::wstring& text) { return text::WideToUtf8(text); }

// The keeper file's records (UTF-16 with its mark).
json KeeperRecords(const std::wstring& file) {
  const std::string written = testing_support::ReadFileBytes(file);
  // Without the mark the result is a JSON null, and text that cannot be parsed gives a discarded
  // value, since the last argument of parse turns exceptions off. Neither is an array, so a caller
  // should check is_array before indexing.
  if (written.substr(0, 2) != "\xFF\xFE") return nullptr;
  // The mark's two bytes are left out and the rest is counted in 16-bit units: a file of 22 bytes
  // gives 10 characters.
  std::wstring text((written.size() - 2) / 2, L'\0');
  std::memcpy(text.data(), written.data() + 2, text.size() * 2);
  return json::parse(U8(text), nullptr, false);
}

// Puts the repository's double into the shared service folder before each test. The folder path
// ends with a separator, so file names are appended to it directly.
class AppRepo : public bridges_test::BridgePage {
 protected:
  void SetUp() override {
    folder = Folder(L"ZQEnvUpdate");
    Install(L"KQAppRepo.dll", folder, L"KQAppRepo.dll");
  }
  // The base name must be qualified, because this method hides the base's Journal that takes a
  // folder and a module name.
  std::vector<std::string> Journal() const { return BridgePage::Journal(folder, L"KQAppRepo"); }
  // The path follows from the pid, so "p1" is added with D:\p1; the version is the same for all
  // additions.
  bool Add(const std::wstring& pid, const std::wstring& option) {
    return page.Bool(
        L"AppRepoAdd",
        {{L"pid", pid}, {L"version", L"1.0"}, {L"path", L"D:\\" + pid}, {L"option", option}});
  }
  std::wstring folder;
};

TEST_F(AppRepo, ApplicationsAreAddedAndQueried) {
  EXPECT_TRUE(page.Bool(L"AppRepoEnable"));
  EXPECT_EQ(page.Text(L"AppRepoRootPath"), folder);
  EXPECT_EQ(page.Text(L"AppRepoLibFile"), folder + L"KQAppRepo.dll");
  // This is the first entry of the journal checked below, so the three calls before it left no
  // line there.
  EXPECT_EQ(page.Text(L"AppRepoQuery", {{L"pid", L"p1"}}), L"null");

  EXPECT_TRUE(Add(L"p1", L"{}"));
  EXPECT_TRUE(Add(L"p2",
                  LR"({"name":"N","mainfile":"m.exe","cmdline":"-a=1;b","serverid":"S",
                             "serverfile":"s.exe","eventplan":180,"other":"x"})"));
  // The option object is sent as a list of Name=value; pairs. Signs that would break this form are
  // escaped, "=" as &eq% and ";" as &lim%, so "-a=1;b" travels as "-a&eq%1&lim%b". The member
  // "other" has no counterpart and is dropped, and an empty object gives an empty list.
  EXPECT_THAT(Journal(),
              ElementsAre("QueryAppRepo|p1", "InstallAppToRepo|p1|1.0|D:\\p1|",
                          "InstallAppToRepo|p2|1.0|D:\\p2|Name=N;Main=m.exe;Exccmd=-a&eq%1&lim%b;"
                          "SvcID=S;SvcBin=s.exe;EventPlan=180;"));
  // Reading back undoes the escaping of the command line, and the event plan, given as the number
  // 180, returns as text. Parsed values are compared, so the order of the members does not matter.
  EXPECT_EQ(json::parse(U8(page.Text(L"AppRepoQuery", {{L"pid", L"p2"}}))),
            json({{"pid", "p2"},
                  {"version", "1.0"},
                  {"path", "D:\\p2"},
                  {"name", "N"},
                  {"mainfile", "m.exe"},
                  {"cmdline", "-a=1;b"},
                  {"serverid", "S"},
                  {"serverflie", "s.exe"},
                  {"eventplan", "180"}}));
  EXPECT_EQ(page.Text(L"AppRepoPIDList"), LR"(["p1","p2"])");
  EXPECT_TRUE(
      page.Bool(L"AppRepoUpdate", {{L"pid", L"p1"}, {L"version", L"2"}, {L"path", L"E:\\"}}));
  EXPECT_TRUE(page.Bool(L"AppRepoDelete", {{L"pid", L"p1"}}));
  // The product is already gone, so a second deletion must answer false rather than repeat the
  // success.
  EXPECT_FALSE(page.Bool(L"AppRepoDelete", {{L"pid", L"p1"}}));
}

// A parameter list that does not fit the repository's buffer is not sent.
TEST_F(AppRepo, AParameterListBeyondTheBufferIsRefusedWithoutACall) {
  // The command line alone has 10240 characters, and its name and separators come on top. The
  // empty journal shows that the refusal came before the double was called and that no shortened
  // list was sent.
  EXPECT_FALSE(Add(L"p1", LR"({"cmdline":")" + std::wstring(10240, L'x') + L"\"}"));
  EXPECT_TRUE(Journal().empty());
}

TEST_F(AppRepo, ExtensionValues) {
  // The value contains "=" on purpose: it must come back whole from both the get and the
  // enumeration.
  EXPECT_TRUE(page.Bool(L"AppRepoExtSet", {{L"pid", L"p1"}, {L"key", L"k"}, {L"value", L"v=1"}}));
  EXPECT_EQ(page.Text(L"AppRepoExtCount", {{L"pid", L"p1"}}), L"1");
  EXPECT_EQ(page.Text(L"AppRepoExtGet", {{L"pid", L"p1"}, {L"key", L"k"}}), L"v=1");
  EXPECT_EQ(page.Text(L"AppRepoExtEnum", {{L"pid", L"p1"}, {L"index", L"0"}}),
            LR"({"key":"k","value":"v=1"})");
  // Indexes count from 0, so with one stored value index 1 is already past the end.
  EXPECT_EQ(page.Text(L"AppRepoExtEnum", {{L"pid", L"p1"}, {L"index", L"1"}}), L"null");
  // An index past the end and a missing index both answer null; only the number of journal lines
  // shows that the second never reached the repository.
  const size_t calls = Journal().size();
  EXPECT_EQ(page.Text(L"AppRepoExtEnum", {{L"pid", L"p1"}}), L"null");  // no index: no call
  EXPECT_EQ(Journal().size(), calls);
  EXPECT_TRUE(page.Bool(L"AppRepoExtDelete", {{L"pid", L"p1"}, {L"key", L"k"}}));
  EXPECT_EQ(page.Text(L"AppRepoExtCount", {{L"pid", L"p1"}}), L"0");
}

// The keeper writes its record once for a use that adds nothing new.
TEST_F(AppRepo, TheKeeperRecordsAUseInItsFile) {
  const std::wstring file = folder + L"KQbgupKeeper.cfg";
  const pluginhost::Args use = {{L"pid", L"p1"}, {L"appPath", L"C:\\a.exe"}, {L"option", L"null"}};
  EXPECT_TRUE(page.Bool(L"AppRepoKeeper", use));
  const std::string written = testing_support::ReadFileBytes(file);
  ASSERT_EQ(written.substr(0, 2), "\xFF\xFE");  // UTF-16 with its mark
  std::wstring text((written.size() - 2) / 2, L'\0');
  std::memcpy(text.data(), written.data() + 2, text.size() * 2);
  const json record = json::parse(U8(text));
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0]["productID"], "p1");
  EXPECT_EQ(record[0]["exe"], "C:\\a.exe");
  // One use makes one entry in statInfos.
  EXPECT_EQ(record[0]["statInfos"].size(), 1u);

  // The same use again adds nothing: the file stays as it is (a rewrite would drop the blank).
  const std::wstring spaced = L" " + text;
  // The blank goes after the mark, where JSON allows it, so the keeper can still read the file.
  std::string marked = "\xFF\xFE";
  marked.append(reinterpret_cast<const char*>(spaced.data()), spaced.size() * 2);
  ASSERT_TRUE(testing_support::WriteFileBytes(file, marked));
  EXPECT_TRUE(page.Bool(L"AppRepoKeeper", use));
  // Bytes are compared because the parsed records would look equal even after a rewrite.
  EXPECT_EQ(testing_support::ReadFileBytes(file), marked);
}

// The option's members go into the product's record: new ones are added, an object is merged
// member by member, any other value is replaced.
TEST_F(AppRepo, TheKeeperMergesTheOptionIntoTheRecord) {
  const std::wstring file = folder + L"KQbgupKeeper.cfg";
  auto use = [&](const std::wstring& option) {
    return page.Bool(L"AppRepoKeeper",
                     {{L"pid", L"p1"}, {L"appPath", L"C:\\a.exe"}, {L"option", option}});
  };
  EXPECT_TRUE(use(LR"({"channel":"web","extra":{"a":1}})"));
  // This use overlaps the first: "web" gives way to "app", while "extra" keeps a from the first
  // call and gains b from this one.
  EXPECT_TRUE(use(LR"({"channel":"app","extra":{"b":2}})"));
  const json records = KeeperRecords(file);
  ASSERT_TRUE(records.is_array());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["channel"], "app");
  EXPECT_EQ(records[0]["extra"], json({{"a", 1}, {"b", 2}}));
  EXPECT_EQ(records[0]["productID"], "p1");
  // Both uses name the same program, so changed options alone add no second entry.
  EXPECT_EQ(records[0]["statInfos"].size(), 1u);
}

TEST_F(AppRepo, TheKeeperNeedsItsFolder) {
  // SetUp created the folder; once it is gone the keeper must answer false.
  win::DeleteFolderTree(folder);
  EXPECT_FALSE(page.Bool(L"AppRepoKeeper", {{L"pid", L"p1"}, {L"appPath", L"C:\\a.exe"}}));
}

// Takes the page fixture without installing the double, so the methods find no repository library
// to call.
class AppRepoMissing : public bridges_test::BridgePage {};

TEST_F(AppRepoMissing, EveryMethodAnswersItsFailure) {
  // Each failure keeps the form of the method's normal answer: false for actions, an empty list
  // for the product list, null for records, 0 for the count and empty text for a value.
  bridges_test::ExpectAnswers(page,
                              {
                                  {L"AppRepoEnable", {}, L"false"},
                                  {L"AppRepoPIDList", {}, L"[]"},
                                  {L"AppRepoQuery", {{L"pid", L"p1"}}, L"null"},
                                  {L"AppRepoAdd", {{L"pid", L"p1"}, {L"option", L"{}"}}, L"false"},
                                  {L"AppRepoUpdate", {{L"pid", L"p1"}}, L"false"},
                                  {L"AppRepoExtCount", {{L"pid", L"p1"}}, L"0"},
                                  {L"AppRepoExtGet", {{L"pid", L"p1"}, {L"key", L"k"}}, L""},
                                  {L"AppRepoExtEnum", {{L"pid", L"p1"}, {L"index", L"0"}}, L"null"},
                              });
}

}  // namespace

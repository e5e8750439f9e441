// The manifest binding: typed reads of package entries, made children, user configuration.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "Text/Utf.h"
#include "manifest/InstallManifest.h"

namespace wardmill {
namespace {

// Joins like the system's routine for the plain relative names of these tests.
std::optional<std::wstring> Join(const std::wstring& folder, const std::wstring& name) {
  if (name.size() > 1 && name[1] == L':') return name;
  return folder + name;
}

TEST(InstallManifest, ReadsEntriesAsText) {
  InstallManifest m;
  m.LoadFromString(
      LR"({"apps":[{"pid":1001,"name":"产品A","version":"V1.0.0.5",
      "path":"%WinDrive%\\Tamberk\\Foo","main":"foo.exe","svc":{"id":"S1","bin":"b.exe",
      "eventplan":180}},{"pid":"p2"}]})");
  const auto apps = m.Apps();
  ASSERT_EQ(apps->Count(), 2);
  const auto a = apps->Package(0);
  EXPECT_EQ(a->Pid(), L"1001");  // a number reads as its decimal text
  EXPECT_EQ(a->Name(), L"产品A");
  EXPECT_EQ(a->Path(), L"%WinDrive%\\Tamberk\\Foo");
  EXPECT_EQ(a->Svc()->Id(), L"S1");
  EXPECT_EQ(a->Svc()->EventPlan(), L"180");
  EXPECT_EQ(apps->Package(1)->Main(), L"");  // missing keys read empty
  EXPECT_EQ(apps->Package(1)->Svc()->Id(), L"");
  // The value is compared without regard to case: "P2" finds "p2" in the second entry, index 1.
  EXPECT_EQ(apps->IndexOfValue(L"pid", L"P2"), 1);
  // An index just past the end gives a null pointer, not an exception.
  EXPECT_EQ(apps->Package(2), nullptr);
}

TEST(InstallManifest, NonJsonOrMissingAppsGivesNoEntries) {
  // The texts cover different ways to have no entries: no JSON, nothing at all, an array or a
  // string at the top, and an object without "apps". In each case Apps() must still return a list
  // that can be asked for its count.
  for (const wchar_t* text : {L"not json at all", L"", L"[1,2]", L"{\"other\":1}", L"\"x\""}) {
    InstallManifest m;
    m.LoadFromString(text);
    EXPECT_EQ(m.Apps()->Count(), 0) << text;
  }
}

TEST(InstallManifest, ChildrenAreMadeOnceAndRebuiltAfterClear) {
  InstallManifest m;
  m.LoadFromString(L"{\"apps\":[{}]}");
  const auto entry = m.Apps()->Package(0);
  const auto svc = entry->Svc();
  // Both calls must return the same wrapper, so that everyone holding the child sees one state.
  EXPECT_EQ(entry->Svc(), svc);
  svc->SetId(L"new");
  EXPECT_NE(m.AsString().find(L"\"svc\""), std::wstring::npos);  // stored in the document
  entry->Clear();
  // Clear drops the remembered child. The test still holds svc, so a newly made child cannot land
  // on the same address and pass for the old one.
  EXPECT_NE(entry->Svc(), svc);
  EXPECT_EQ(m.Apps(), m.Apps());
}

TEST(InstallManifest, UserConfiguration) {
  InstallManifest m;
  // Three entries for three cases: no "usercfg", a list with one file, and an empty list. Missing
  // and empty are opposites: the first accepts a file, the last accepts none.
  m.LoadFromString(LR"({"apps":[{},{"usercfg":["config\\user.ini"]},{"usercfg":[]}]})");
  const auto apps = m.Apps();
  const std::wstring base = L"C:\\P\\";
  // Without "usercfg" every file counts.
  EXPECT_TRUE(apps->Package(0)->IsUserCfg(L"C:\\P\\a.exe", base, Join));
  EXPECT_TRUE(apps->Package(1)->IsUserCfg(L"c:\\p\\CONFIG\\User.ini", base, Join));
  // The file name alone is not enough: this one lies directly in the base folder, not in "config".
  EXPECT_FALSE(apps->Package(1)->IsUserCfg(L"C:\\P\\user.ini", base, Join));
  EXPECT_FALSE(apps->Package(2)->IsUserCfg(L"C:\\P\\config\\user.ini", base, Join));
  // A join that fails matches nothing.
  EXPECT_FALSE(apps->Package(1)->IsUserCfg(
      L"C:\\P\\config\\user.ini", base,
      [](const std::wstring&, const std::wstring&) { return std::optional<std::wstring>(); }));
}

// The list's elements, each as its "pid" ("null" for an element that is no object).
std::wstring Pids(JsonDataBindingList& list) {
  std::wstring out;
  for (int i = 0; i < list.Count(); ++i) {
    const json::IJsonValuePtr node = list.Item(i)->HeldNode();
    // An object without "pid" adds empty text between the commas, so an entry inserted at 1 shows
    // as "a,,b,c", while a null element shows as "null".
    out += (i ? L"," : L"") +
           (node->Kind() == json::jvObject ? node->AsObject()->GetString(L"pid") : L"null");
  }
  return out;
}

TEST(JsonBinding, ListOperationsChangeTheSharedArray) {
  // SetItem stores this binding's very node, which is why IndexOf(&other) can find it afterwards.
  // Several rows put the same node into their own documents, so an operation that changed its
  // content would disturb later rows.
  const JsonDataBinding other(json::JsonValueFromText(L"{\"pid\":\"x\"}"));
  // Turns the item an operation returns into its position. A null item, as Insert gives for an
  // index outside the list, becomes -1.
  const auto at = [](const std::shared_ptr<JsonDataBinding>& item, JsonDataBindingList& list) {
    return item ? list.IndexOf(item.get()) : -1;
  };
  // Each row holds an operation on the list a, b, c, the number it must give and the pids left
  // behind. Operations without a useful return value use the comma operator to yield 0 or a lookup
  // made afterwards: "SetItem outside" changes nothing, so its lookup gives -1.
  const struct {
    const char* what;
    std::function<int(JsonDataBindingList&)> op;
    int result;
    const wchar_t* pids;
  } rows[] = {
      {"Insert inside", [&](auto& l) { return at(l.Insert(1), l); }, 1, L"a,,b,c"},
      {"Insert at the end", [&](auto& l) { return at(l.Insert(3), l); }, 3, L"a,b,c,"},
      {"Insert outside", [&](auto& l) { return at(l.Insert(4), l); }, -1, L"a,b,c"},
      {"Insert before the start", [&](auto& l) { return at(l.Insert(-1), l); }, -1, L"a,b,c"},
      {"Add", [&](auto& l) { return at(l.Add(), l); }, 3, L"a,b,c,"},
      {"SetItem", [&](auto& l) { return l.SetItem(1, &other), l.IndexOf(&other); }, 1, L"a,x,c"},
      {"SetItem of nothing", [&](auto& l) { return l.SetItem(1, nullptr), 0; }, 0, L"a,null,c"},
      {"SetItem outside", [&](auto& l) { return l.SetItem(3, &other), l.IndexOf(&other); }, -1,
       L"a,b,c"},
      {"SetItemByValue", [&](auto& l) { return l.SetItemByValue(L"pid", L"B", &other), 0; }, 0,
       L"a,x,c"},
      {"SetItemByValue without match",
       [&](auto& l) { return l.SetItemByValue(L"pid", L"zz", &other), 0; }, 0, L"a,b,c"},
      {"IndexOfValue", [&](auto& l) { return l.IndexOfValue(L"pid", L"C"); }, 2, L"a,b,c"},
      {"Remove", [&](auto& l) { return l.Remove(l.Item(1).get()); }, 1, L"a,c"},
      {"Remove of an equal copy", [&](auto& l) { return l.Remove(&other); }, -1, L"a,b,c"},
      {"RemoveJson", [&](auto& l) { return l.RemoveJson(l.Last()->HeldNode()); }, 2, L"a,b"},
      {"RemoveByValue", [&](auto& l) { return l.RemoveByValue(L"pid", L"A"); }, 0, L"b,c"},
      {"RemoveByValue without match", [&](auto& l) { return l.RemoveByValue(L"pid", L"zz"); }, -1,
       L"a,b,c"},
      {"Delete outside", [&](auto& l) { return l.Delete(3), 0; }, 0, L"a,b,c"},
  };
  // The manifest is loaded anew for each row, so indexes and expected pids start from a, b, c
  // whatever the row before did.
  for (const auto& row : rows) {
    InstallManifest m;
    m.LoadFromString(LR"({"apps":[{"pid":"a"},{"pid":"b"},{"pid":"c"}]})");
    EXPECT_EQ(row.op(*m.Apps()), row.result) << row.what;
    EXPECT_EQ(Pids(*m.Apps()), row.pids) << row.what;
    // The document holds what the list shows.
    InstallManifest again;
    again.LoadFromString(m.AsString());
    EXPECT_EQ(Pids(*again.Apps()), row.pids) << row.what;
  }
  // An item is found by its very node, not by an equal one.
  InstallManifest m;
  // Both entries read the same, so a search by content would stop at 0; only a comparison of nodes
  // gives 1 for the last.
  m.LoadFromString(LR"({"apps":[{"pid":"a"},{"pid":"a"}]})");
  EXPECT_EQ(m.Apps()->IndexOf(m.Apps()->Last().get()), 1);
  EXPECT_EQ(m.Apps()->IndexOfJson(nullptr), -1);
  EXPECT_EQ(m.Apps()->IndexOf(nullptr), -1);
}

TEST(JsonBinding, QueriesAnswerOwnInterfacesAndHandTheRestToTheNode) {
  InstallManifest m;
  m.LoadFromString(LR"({"apps":[{"ImportantFiles":["a"]}]})");
  const auto apps = m.Apps();
  const auto entry = apps->Package(0);
  // Three bindings outside the manifest: a list over an empty array, a binding with no node, and a
  // list with no node. An empty array is still a node; a null one is not.
  JsonDataBindingList generic(json::JsonValueFromText(L"[]"));
  JsonDataBinding empty;
  JsonDataBindingList emptyList(nullptr);
  // The possible answers: nothing, the binding itself, or the node it holds.
  enum Kind { kNone, kSelf, kNode };
  // The node answers only for kinds it has: the manifest holds an object, so asking it for an
  // array gives nothing. The typed package list does not answer to the generic list id, though it
  // does to the binding id.
  const struct {
    const char* what;
    JsonDataBinding* binding;
    InterfaceId id;
    Kind answer;
  } rows[] = {
      {"manifest", &m, ids::kJsonDemoInstallType, kSelf},
      {"manifest", &m, ids::kJsonDataBinding, kSelf},
      {"manifest", &m, ids::kJsonObject, kNode},
      {"manifest", &m, ids::kJsonValue, kNode},
      {"manifest", &m, ids::kJsonBase, kNode},
      {"manifest", &m, ids::kJsonArray, kNone},
      {"manifest", &m, ids::kJsonInstalledPackageType, kNone},
      {"package list", apps.get(), ids::kJsonInstalledPackageTypeList, kSelf},
      {"package list", apps.get(), ids::kJsonDataBinding, kSelf},
      {"package list", apps.get(), ids::kJsonDataBindingList, kNone},
      {"package list", apps.get(), ids::kJsonArray, kNode},
      {"package", entry.get(), ids::kJsonInstalledPackageType, kSelf},
      {"package", entry.get(), ids::kJsonDemoInstallType, kNone},
      {"service", entry->Svc().get(), ids::kJsonSvcType, kSelf},
      {"service", entry->Svc().get(), ids::kJsonObject, kNode},
      {"important files", entry->ImportantFiles().get(), ids::kJsonImportantFilesTypeList, kSelf},
      {"important files", entry->ImportantFiles().get(), ids::kJsonArray, kNode},
      {"generic list", &generic, ids::kJsonDataBindingList, kSelf},
      {"generic list", &generic, ids::kJsonDataBinding, kSelf},
      {"no node", &empty, ids::kJsonValue, kNone},
      {"no node", &empty, ids::kJsonBase, kNone},
      {"no node", &empty, ids::kJsonObject, kNone},
      {"no node", &empty, ids::kJsonArray, kNone},
      {"no node", &empty, ids::kJsonDataBinding, kSelf},
      {"list without a node", &emptyList, ids::kJsonArray, kNone},
      {"list without a node", &emptyList, ids::kJsonDataBindingList, kSelf},
  };
  for (const auto& row : rows) {
    // Both fields are compared in each row, so an answer that fills the binding and the node
    // together fails, as does one that fills the wrong field.
    const JsonDataBinding::Answer answer = row.binding->Query(row.id);
    EXPECT_EQ(answer.binding, row.answer == kSelf ? row.binding : nullptr) << row.what;
    EXPECT_EQ(answer.node, row.answer == kNode ? row.binding->HeldNode() : nullptr) << row.what;
  }
  EXPECT_FALSE(empty.HeldNode());  // asking made nothing
  EXPECT_FALSE(emptyList.HeldNode());
  EXPECT_EQ(entry->ImportantFiles()->Value(0)->AsString(), L"a");
}

// A scratch file of its own per test (tests run in parallel processes).
class JsonBindingFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name separates tests running side by side, and the clock count separates repeated
    // runs of one test.
    dir_ = std::filesystem::temp_directory_path() /
           ("binding_" + std::string(info->name()) + "_" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::filesystem::remove_all(dir_, ec);
  }
  std::wstring Path(const wchar_t* name) const { return (dir_ / name).wstring(); }
  static std::string Read(const std::wstring& path) {
    // Binary mode keeps the byte order mark and the CR LF pairs as stored; text mode on Windows
    // would turn CR LF into LF and the indented row would not compare equal.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::wstring& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before a
    // test loads the file.
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
  }

  std::filesystem::path dir_;
};

TEST_F(JsonBindingFile, SavedTextReadsBackInEveryForm) {
  // Beyond the first plane a character is escaped as its two UTF-16 units.
  const std::wstring name = L"产品\u00e9\u0080\U0001F600\U0010FFFF";
  InstallManifest m;
  m.LoadFromString(L"{\"apps\":[{\"name\":\"" + name + L"\"}]}");
  // Escaped text is pure ASCII and is saved without a byte order mark; the unescaped forms start
  // with the UTF-8 mark. U+1F600 shows the escaping: less 0x10000 it is 0xF600, whose upper ten
  // bits 0x3D give d83d and lower ten bits 0x200 give de00. Indenting breaks the lines of the
  // outer object only; the array stays on one line.
  const struct {
    bool indent, escape;
    std::wstring text;
    const char* bom;
  } rows[] = {
      {false, false, L"{\"apps\":[{\"name\":\"" + name + L"\"}]}", "\xEF\xBB\xBF"},
      {false, true,
       L"{\"apps\":[{\"name\":\"\\u4ea7\\u54c1\\u00e9\\u0080\\ud83d\\ude00\\udbff\\udfff\"}]}", ""},
      {true, false, L"{\r\n  \"apps\":[{\"name\":\"" + name + L"\"}]\r\n}", "\xEF\xBB\xBF"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(m.AsJson(row.indent, row.escape), row.text) << row.indent << row.escape;
    const std::wstring file = Path(L"saved.json");
    ASSERT_TRUE(m.SaveToFile(file, row.indent, row.escape));
    EXPECT_EQ(Read(file), row.bom + text::WideToUtf8(row.text));
    InstallManifest back;
    // Strict loading has to accept the leading byte order mark as well, since two of the forms are
    // saved with it.
    EXPECT_TRUE(back.LoadFromFile(file, true));
    EXPECT_EQ(back.Apps()->Package(0)->Name(), name) << row.indent << row.escape;
  }
  EXPECT_EQ(m.AsString(), rows[0].text);  // the node itself stays compact
}

TEST_F(JsonBindingFile, StrictLoadingRefusesLenientText) {
  const std::wstring file = Path(L"lenient.json");
  // Lenient in two ways: the member names have no quotes, and a comment stands inside the object.
  Write(file, "{apps:[{pid:1}] /* lenient */}");
  InstallManifest m;
  EXPECT_FALSE(m.LoadFromFile(file, true));
  // The refused text leaves no entries behind, and the same binding can be loaded again at once.
  EXPECT_EQ(m.Apps()->Count(), 0);
  EXPECT_TRUE(m.LoadFromFile(file, false));
  EXPECT_EQ(m.Apps()->Package(0)->Pid(), L"1");
  // A missing file, or a text of another kind than the binding's, holds an empty node.
  EXPECT_FALSE(m.LoadFromFile(Path(L"missing.json"), false));
  // The entry from the successful load before is gone: a failed load replaces the old content and
  // does not keep it.
  EXPECT_EQ(m.AsString(), L"{}");
  // This text is valid strict JSON; the manifest refuses it only because it needs an object at the
  // top, and the list binding below reads the very same file.
  Write(file, "[1,2]");
  EXPECT_FALSE(m.LoadFromFile(file, true));
  JsonDataBindingList list(nullptr);
  EXPECT_TRUE(list.LoadFromFile(file, true));
  EXPECT_EQ(list.Count(), 2);
  // The reverse mismatch: an object given to a list leaves an empty array, and the two elements
  // read before are dropped.
  list.LoadFromString(L"{}");
  EXPECT_EQ(list.AsString(), L"[]");
}

}  // namespace
}  // namespace wardmill

// The manifest binding: typed reads of package entries, made children, user configuration.
#include <gtest/gtest.h>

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
  EXPECT_EQ(apps->IndexOfValue(L"pid", L"P2"), 1);
  EXPECT_EQ(apps->Package(2), nullptr);
}

TEST(InstallManifest, NonJsonOrMissingAppsGivesNoEntries) {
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
  EXPECT_EQ(entry->Svc(), svc);
  svc->SetId(L"new");
  EXPECT_NE(m.AsString().find(L"\"svc\""), std::wstring::npos);  // stored in the document
  entry->Clear();
  EXPECT_NE(entry->Svc(), svc);
  EXPECT_EQ(m.Apps(), m.Apps());
}

TEST(InstallManifest, UserConfiguration) {
  InstallManifest m;
  m.LoadFromString(LR"({"apps":[{},{"usercfg":["config\\user.ini"]},{"usercfg":[]}]})");
  const auto apps = m.Apps();
  const std::wstring base = L"C:\\P\\";
  // Without "usercfg" every file counts.
  EXPECT_TRUE(apps->Package(0)->IsUserCfg(L"C:\\P\\a.exe", base, Join));
  EXPECT_TRUE(apps->Package(1)->IsUserCfg(L"c:\\p\\CONFIG\\User.ini", base, Join));
  EXPECT_FALSE(apps->Package(1)->IsUserCfg(L"C:\\P\\user.ini", base, Join));
  EXPECT_FALSE(apps->Package(2)->IsUserCfg(L"C:\\P\\config\\user.ini", base, Join));
  // A join that fails matches nothing.
  EXPECT_FALSE(apps->Package(1)->IsUserCfg(
      L"C:\\P\\config\\user.ini", base,
      [](const std::wstring&, const std::wstring&) { return std::optional<std::wstring>(); }));
}

}  // namespace
}  // namespace wardmill

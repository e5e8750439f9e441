/*
 * Exercises the store of named configurations on an in-memory file system, without touching the
 * disk. A test registers a name with AppendConfig or GetConfigEx, then reads and writes through
 * the section object that GetConfig returns. The fixture's files stay reachable, so changing them
 * between two calls plays the part of an edit on disk and shows which kind keeps its values in
 * memory and which goes back to the file. The last test reaches the same values through textual
 * references.
 */
#include <gtest/gtest.h>

#include "FakeConfigFiles.h"
#include "rules/ConfigStore.h"

namespace {

struct ConfigStoreTest : ::testing::Test {
  FakeConfigFiles files;
  // Has to stay below files: members are built in declaration order and destroyed in reverse, so
  // the store's file system exists for as long as the store does.
  rules::TConfigsManage store{files};
};

}  // namespace

// The extension counts in any case but only at the end of the name: dir.ini\x is a memory
// configuration, and so is z.json, because the JSON kind goes by .cfg. The two file kinds report
// CTERR until their first access.
TEST_F(ConfigStoreTest, KindFollowsTheExtensionAndNamesAreNeverReplaced) {
  struct Case {
    const wchar_t *name, *file;
    rules::TConfigType type;  // before anything is loaded
  } cases[] = {{L"a", L"x.CFG", rules::CTERR},
               {L"b", L"dir.ini\\x", rules::CTMemory},
               {L"c", L"", rules::CTMemory},
               {L"d", L"y.Ini", rules::CTERR},
               {L"e", L"z.json", rules::CTMemory}};
  for (const auto& c : cases) {
    ASSERT_TRUE(store.AppendConfig(c.name, c.file));
    EXPECT_EQ(store.GetConfig(c.name)->ConfigType(), c.type) << c.name;
  }
  // A taken name is refused and the first file stays in place, so sections already handed out keep
  // their meaning.
  EXPECT_FALSE(store.AppendConfig(L"a", L"other.ini"));
  EXPECT_EQ(store.GetConfig(L"a")->CfgFile(), L"x.CFG");
  store.GetConfig(L"a")->GetParamsValue(L"s", L"k", L"");
  // Reading is what settles the type: d goes from CTERR to CTIni although y.Ini does not exist in
  // the fake.
  store.GetConfig(L"d")->GetParamsValue(L"s", L"k", L"");
  EXPECT_EQ(store.GetConfig(L"d")->ConfigType(), rules::CTIni);
}

TEST_F(ConfigStoreTest, SectionAndKeyIgnoreCaseButConfigurationNamesDoNot) {
  // GetConfigEx creates the configuration when the name is new; GetConfig only looks it up and
  // gives null for an unknown name.
  rules::TBaseConfigSection* q = store.GetConfigEx(L"Quillon");
  EXPECT_TRUE(q->SetParamsValue(L"Net", L"Mac", L"00-11"));
  EXPECT_EQ(store.GetConfig(L"Quillon")->GetParamsValue(L"NET", L"mac", L"d"), L"00-11");
  EXPECT_EQ(store.GetConfig(L"quillon"), nullptr);
  EXPECT_EQ(q->GetParamsValue(L"Net", L"Other", L"dflt"), L"dflt");
  // Memory values are returned exactly as set, macros included.
  q->SetParamsValue(L"s", L"k", L"$(AppDir)x");
  EXPECT_EQ(q->GetParamsValue(L"S", L"K", L""), L"$(AppDir)x");
}

TEST_F(ConfigStoreTest, JsonFileLoadsOnceWithMacrosAndWritesStayInMemory) {
  files.texts[L"c.cfg"] =
      LR"j({"System":{"Root":"$(AppDir)web","N":5,"B":true,"Z":null},"flat":1,"Net":{"Mac":"m"}})j";
  store.AppendConfig(L"c", L"c.cfg");
  rules::TBaseConfigSection* c = store.GetConfig(L"c");
  EXPECT_EQ(c->GetParamsValue(L"system", L"ROOT", L""), L"C:\\Lib\\web");
  EXPECT_EQ(c->GetParamsValue(L"System", L"N", L""), L"5");
  EXPECT_EQ(c->GetParamsValue(L"System", L"B", L""), L"true");
  // A key holding null counts as present, so its empty text wins over the default. The member flat
  // is no object and therefore has no keys to offer, which gives the default.
  EXPECT_EQ(c->GetParamsValue(L"System", L"Z", L"d"), L"");
  EXPECT_EQ(c->GetParamsValue(L"flat", L"x", L"d"), L"d");
  EXPECT_EQ(c->ConfigType(), rules::CTJson);

  EXPECT_TRUE(c->SetParamsValue(L"Net", L"Mac", L"new"));
  EXPECT_EQ(c->GetParamsValue(L"net", L"mac", L""), L"new");
  files.texts[L"c.cfg"] = LR"j({"Net":{"Mac":"changed on disk"}})j";
  EXPECT_EQ(c->GetParamsValue(L"net", L"mac", L""), L"new");  // loaded once

  // A fresh store (a new process) reads the file again.
  rules::TConfigsManage again(files);
  again.AppendConfig(L"c", L"c.cfg");
  EXPECT_EQ(again.GetConfig(L"c")->GetParamsValue(L"Net", L"Mac", L""), L"changed on disk");
}

TEST_F(ConfigStoreTest, JsonFileMissingOrBroken) {
  store.AppendConfig(L"late", L"late.cfg");
  rules::TBaseConfigSection* late = store.GetConfig(L"late");
  // A missing file is not remembered as loaded; the next read tries again, which is how the file
  // created below gets noticed.
  EXPECT_EQ(late->GetParamsValue(L"s", L"k", L"d"), L"d");
  files.texts[L"late.cfg"] = LR"j({"s":{"k":"v"}})j";
  EXPECT_EQ(late->GetParamsValue(L"s", L"k", L"d"), L"v");  // created later: loads now

  files.texts[L"bad.cfg"] = L"{not json";
  store.AppendConfig(L"bad", L"bad.cfg");
  // Text that does not parse leaves an empty but usable configuration: reads give the default and
  // the type still becomes CTJson.
  EXPECT_EQ(store.GetConfig(L"bad")->GetParamsValue(L"s", L"k", L"d"), L"d");
  EXPECT_EQ(store.GetConfig(L"bad")->ConfigType(), rules::CTJson);
}

TEST_F(ConfigStoreTest, IniFileIsReadAndWrittenAtEveryCall) {
  store.AppendConfig(L"u", L"u.ini");
  rules::TBaseConfigSection* u = store.GetConfig(L"u");
  EXPECT_EQ(u->GetParamsValue(L"S", L"k", L"d"), L"d");
  EXPECT_FALSE(files.FileExists(L"u.ini"));  // reading creates nothing
  EXPECT_TRUE(u->SetParamsValue(L"S", L"k", L"$(AppDir)x"));
  EXPECT_EQ(u->GetParamsValue(L"s", L"K", L""), L"C:\\Lib\\x");  // macros at every read
  // The fake keeps section and key names in lower case, so a direct edit must use s and k; an
  // entry under S would not be found.
  files.inis[L"u.ini"][L"s"][L"k"] = L"edited";
  EXPECT_EQ(u->GetParamsValue(L"S", L"k", L""), L"edited");
  // The fake's IniWrite accepts anything, so this refusal comes from the store itself, before the
  // file is reached.
  EXPECT_FALSE(u->SetParamsValue(L"", L"k", L"v"));
  EXPECT_FALSE(u->SetParamsValue(L"S", L"", L"v"));
  EXPECT_EQ(u->GetParamsValue(L"", L"k", L"d"), L"d");
}

TEST_F(ConfigStoreTest, ReferencesNameConfigurationSectionAndKey) {
  store.GetConfigEx(L"cfg")->SetParamsValue(L"System", L"Area", L"4401");
  std::wstring error;
  EXPECT_EQ(rules::ResolveConfigReference(store, L"cfg,system,area", L"d", L',', &error), L"4401");
  EXPECT_EQ(error, L"");
  // The default stands in only for a value missing from a known configuration. An unknown
  // configuration, or a reference without exactly three pieces, gives an empty text and fills
  // error instead.
  EXPECT_EQ(rules::ResolveConfigReference(store, L"cfg,system,none", L"d", L',', &error), L"d");
  EXPECT_EQ(rules::ResolveConfigReference(store, L"Cfg,system,area", L"d", L',', &error), L"");
  EXPECT_EQ(error, L"获取动态参数Cfg,system,area异常：未找到配置项Cfg");
  EXPECT_EQ(rules::ResolveConfigReference(store, L"cfg,system", L"d", L',', &error), L"");
  EXPECT_EQ(error, L"获取动态参数cfg,system异常：参数必须是三项");
}

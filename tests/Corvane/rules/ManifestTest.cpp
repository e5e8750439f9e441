/*
 * Follows a manifest's JSON text through ApplyManifest into the control parameters, the macro list
 * and the host list. FakeHost answers what the manifest code asks of its surroundings: library
 * folder, configurations, references and run state, and it records log lines and the debug flag.
 * Its store is a real TConfigsManage over in-memory files, so references resolve as in production.
 * Within one test, parameters, macros and hosts carry over from one Apply to the next; tests that
 * need fresh parameters declare their own q.
 */
#include <gtest/gtest.h>

#include "FakeConfigFiles.h"
#include "rules/Manifest.h"

namespace {

class FakeHost : public rules::IManifestHost {
 public:
  FakeConfigFiles files;
  rules::TConfigsManage store{files};
  std::vector<std::wstring> log;
  std::wstring switchToHttp = L"0";
  bool debug = false;

  std::wstring LibraryFolder() override { return L"C:\\Lib\\"; }
  bool AppendConfig(const std::wstring& name, const std::wstring& file) override {
    return store.AppendConfig(name, file);
  }
  std::wstring ResolveCfgRef(const std::wstring& ref, const std::wstring& def,
                             wchar_t delimiter) override {
    std::wstring error;
    std::wstring v = rules::ResolveConfigReference(store, ref, def, delimiter, &error);
    // A reference that cannot be resolved shows up as a log line; the caller just gets the
    // resolver's empty text.
    if (!error.empty()) log.push_back(error);
    return v;
  }
  std::wstring GetAppRunState(const std::wstring& name, const std::wstring& def) override {
    // The spelling must match the name the manifest code asks for; with another one the https test
    // would get the default and not switch.
    return name == L"SwithToHttp" ? switchToHttp : def;
  }
  void Log(const std::wstring& line) override { log.push_back(line); }
  void SetDebugFlag(bool on) override { debug = on; }
};

struct ManifestTest : ::testing::Test {
  FakeHost host;
  rules::TControlParams p;
  rules::TMacroList macros;
  rules::HostList hosts;

  void Apply(std::wstring_view text, bool sub = false) {
    // The store expands macros with the frame object's list, as the library does.
    rules::ApplyManifest(text, sub, p, macros, hosts, host);
  }
};

}  // namespace

// The keys stand in the text against the order they are needed in. MACRO gives Web, Configs then
// loads area.cfg through $(AppDir), the reference area,System,Area yields 4401, and that value
// becomes the macro AreaCode for IndexPage and PopForm.
TEST_F(ManifestTest, MacrosThenConfigsThenOtherKeysWhateverTheirOrder) {
  host.files.texts[L"C:\\Lib\\area.cfg"] = LR"j({"System":{"Area":"4401"}})j";
  Apply(
      LR"j({
    "PopForm": "pop.html?area=$(AreaCode)",
    "IndexPage": "$(Web)index.html?a=$(AreaCode)",
    "AreaCode": "area,System,Area",
    "Configs": {"area": "$(AppDir)area.cfg", "mem": ""},
    "MACRO": {"Web": "http://h/app/"}
  })j");
  EXPECT_EQ(p.AreaCode, L"4401");
  EXPECT_EQ(p.surl, L"http://h/app/index.html?a=4401");
  EXPECT_EQ(p.sSrcUrl, p.surl);
  EXPECT_EQ(p.PopForm, L"pop.html?area=4401");
  // With no versionurl given, it is derived from the expanded index page: the part up to the last
  // slash before the query, plus version.txt.
  EXPECT_EQ(p.sVerUrl, L"http://h/app/version.txt");
  ASSERT_NE(host.store.GetConfig(L"mem"), nullptr);
  // Only "macro" defines macros; the members of other objects ("configs") do not.
  EXPECT_EQ(macros.Items(),
            (std::vector<std::pair<std::wstring, std::wstring>>{
                {L"AppDir", L"C:\\Lib\\"}, {L"Web", L"http://h/app/"}, {L"AreaCode", L"4401"}}));
}

TEST_F(ManifestTest, TakenConfigurationNameIsLoggedAndSkipped) {
  host.store.AppendConfig(L"Quillon", L"");
  Apply(LR"j({"configs": {"Quillon": "q.ini"}})j");
  // Still the memory configuration registered first; q.ini would have made it another kind.
  EXPECT_EQ(host.store.GetConfig(L"Quillon")->ConfigType(), rules::CTMemory);
  EXPECT_NE(std::find(host.log.begin(), host.log.end(), L"配置项Quillon加载失败！"),
            host.log.end());
}

TEST_F(ManifestTest, ValuesReadAsTextBooleanOrInteger) {
  Apply(
      LR"j({
    "core": "cef", "appid": "APP", "apptitle": "$(AppDir)", "version": 1.5,
    "versionurl": "$(AppDir)ver.txt", "indexpage": "a/index.html",
    "installtype": "7", "taskbaricomode": "x", "minformautohide": "TRUE",
    "whencloseneedask": true, "productcode": "P1",
    "browser": {"SaveCookies": 0, "enableprebuffer": "no", "EnableDebugLog": [],
                "remote_debugging_port": "9222", "autotestcnt": 2.5, "switchhttps": {},
                "popupmenus": ["a=1", 2], "closedelay": "x"},
    "form": {"hideheadbar": false, "fixed": "false", "form_width": "1024",
             "form_height": "tall", "openmode": 1, "min_width": "300",
             "min_height": 18446744073709551615,
             "hidepagecontrol": "True", "statusinfo": "$(AppDir)s"}
  })j");
  EXPECT_TRUE(p.gIsUseCef);
  EXPECT_EQ(p.AppID, L"APP");
  EXPECT_EQ(p.sGlobalTitle, L"C:\\Lib\\");
  EXPECT_EQ(p.version, L"1.5");
  EXPECT_EQ(p.sVerUrl, L"C:\\Lib\\ver.txt");  // given: not derived from the index page
  EXPECT_EQ(p.installType, 7);
  // The text x is no number, so the default 1 remains, just as form_height "tall" leaves 600
  // below.
  EXPECT_EQ(p.iTaskbarICOMode, 1);
  EXPECT_TRUE(p.bMinFormAutoHide);
  EXPECT_TRUE(p.bWhenCloseNeedAsk);
  EXPECT_EQ(p.ProductCode, L"P1");
  EXPECT_FALSE(p.Browser.SaveCookies);
  EXPECT_TRUE(p.Browser.EnablePreBuffer);  // a non-empty string is true
  EXPECT_TRUE(p.Browser.EnableDebugLog);
  // EnableDebugLog also reaches the host, not only the parameters. An empty array counts as true
  // here, as the empty object does for switchhttps.
  EXPECT_TRUE(host.debug);
  EXPECT_EQ(p.Browser.remote_debugging_port, 9222);
  EXPECT_EQ(p.Browser.AutoTestCnt, 2);  // a number reads as a number, cut to an integer
  EXPECT_TRUE(p.Browser.switchhttps);
  EXPECT_EQ(p.lstPopupMenus, (std::vector<std::wstring>{L"a=1", L"2"}));
  EXPECT_FALSE(p.FormParam.bHideHeadBar);
  // The value is the string "false", which is true for not being empty, unlike the JSON boolean
  // that hideheadbar has.
  EXPECT_TRUE(p.FormParam.bFixed);
  EXPECT_EQ(p.FormParam.iWidth, 1024);
  EXPECT_EQ(p.FormParam.iHeight, 600);
  EXPECT_EQ(p.aOpenMode, rules::OSNewWindow);
  EXPECT_EQ(p.FormParam.iMinWidth, 300u);
  // Cut to its low 32 bits, 18446744073709551615 would become 4294967295, an impossible minimum
  // height.
  EXPECT_EQ(p.FormParam.iMinHeight, 0u);  // beyond 32 bits: 0, not a wrapped value
  EXPECT_TRUE(p.FormParam.bHidePageControl);
  EXPECT_EQ(p.FormParam.statusInfo, L"C:\\Lib\\s");

  rules::TControlParams q;
  // Set to a value that differs from the expected one, so the result below proves that the
  // unreadable openmode was written and not merely left alone.
  q.aOpenMode = rules::OSAuto;
  rules::ApplyManifest(LR"j({"core": "IE", "form": {"hideheadbar": "true", "openmode": "x"}})j",
                       false, q, macros, hosts, host);
  EXPECT_FALSE(q.gIsUseCef);
  EXPECT_TRUE(q.FormParam.bHideHeadBar);
  EXPECT_EQ(q.aOpenMode, rules::OSInTAB);  // unreadable: 2
}

TEST_F(ManifestTest, OfflineSetGivesBufferFolderAndHosts) {
  hosts = {{L"old", L"old.example.com"}};  // replaced, not added to
  Apply(
      LR"j({"offlineset": {"requesttimeout": 500, "LimitRequest": "4", "BufferDir": "",
             "HostSet": {"web": "https://$(AppDir)", "api": "HTTP://api.example.com/v1"}}})j");
  EXPECT_EQ(p.iRequestTimeOut, 500u);
  EXPECT_EQ(p.iLimitRequest, 4u);
  // An empty BufferDir means the DataBuffer folder under the library folder. A given one only
  // gains its closing backslash, and an absent one stays empty, as the two calls below show.
  EXPECT_EQ(p.BufferDir, L"C:\\Lib\\DataBuffer\\");
  // Host values lose their protocol, in capitals too, and have their macros expanded, so they can
  // be compared with the start of a URL without its protocol.
  EXPECT_EQ(hosts, (rules::HostList{{L"web", L"C:\\Lib\\"}, {L"api", L"api.example.com/v1"}}));

  rules::TControlParams q;
  rules::ApplyManifest(LR"j({"offlineset": {"BufferDir": "D:\\cache"}})j", false, q, macros, hosts,
                       host);
  EXPECT_EQ(q.BufferDir, L"D:\\cache\\");
  rules::ApplyManifest(LR"j({"offlineset": {}})j", false, q = {}, macros, hosts, host);
  EXPECT_EQ(q.BufferDir, L"");
}

TEST_F(ManifestTest, SubProcessSkipsConfigsFormAndMenus) {
  Apply(
      LR"j({"configs": {"c": ""}, "form": {"form_width": "5"}, "indexpage": "x/y",
             "browser": {"popupmenus": ["a"]}})j",
      true);
  // With sub set, configs, form and popup menus are passed over: the name is unknown to the store
  // and the width keeps its default 800. The index page is still read.
  EXPECT_EQ(host.store.GetConfig(L"c"), nullptr);
  EXPECT_EQ(p.FormParam.iWidth, 800);
  EXPECT_TRUE(p.lstPopupMenus.empty());
  EXPECT_EQ(p.surl, L"x/y");
}

// Both conditions are needed: switchhttps in the manifest and run state 1. Only surl changes;
// sSrcUrl keeps the address as the manifest gave it.
TEST_F(ManifestTest, HttpsIndexPageSwitchesWhenTheRunStateSaysSo) {
  struct Case {
    const wchar_t* runState;
    bool switchOn;
    const wchar_t* expected;
  } cases[] = {{L"1", true, L"http://h/i.html"},
               {L"0", true, L"https://h/i.html"},
               {L"1", false, L"https://h/i.html"}};
  for (const auto& c : cases) {
    host.switchToHttp = c.runState;
    rules::TControlParams q;
    rules::ApplyManifest(
        std::wstring(LR"j({"indexpage": "https://h/i.html", "browser": {"switchhttps": )j") +
            (c.switchOn ? L"true" : L"false") + L"}}",
        false, q, macros, hosts, host);
    EXPECT_EQ(q.surl, c.expected);
    EXPECT_EQ(q.sSrcUrl, L"https://h/i.html");
  }
}

// Parsing and the check for a top-level object come before any parameter is written, so a rejected
// manifest leaves the earlier surl intact. Empty text, comments and a bare string are rejected as
// well.
TEST_F(ManifestTest, BrokenManifestThrowsAndChangesNothing) {
  p.surl = L"kept";
  for (const wchar_t* text : {L"[1,2]", L"{\"a\":", L"", L"// comment\n{}", L"\"x\""}) {
    EXPECT_THROW(Apply(text), rules::EManifestError) << text;
  }
  EXPECT_EQ(p.surl, L"kept");
  // Not JSON: reported with the parser's message; JSON but no object: nothing to add.
  struct Case {
    const wchar_t* text;
    bool notJson;
  } kinds[] = {{L"[]", false}, {L"{\"a\":", true}};
  for (const auto& c : kinds) {
    try {
      Apply(c.text);
      // Reached only when no exception came; without it an accepted text would pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const rules::EManifestError& e) {
      EXPECT_EQ(e.NotJson(), c.notJson);
      // The message is filled only for a parser error; [] parses well, so NotJson is false and
      // what() is empty.
      EXPECT_EQ(std::string(e.what()).empty(), !c.notJson);
    }
  }
}

// The part from # on is dropped first, then what follows the last slash is replaced: web/app#/home
// becomes web/app, then web/version.txt. With no slash, or only one at the very start, there is no
// folder to use and the result is empty.
TEST(ManifestVersionUrl, DerivedFromTheIndexPage) {
  struct Case {
    const wchar_t *index, *version;
  } cases[] = {{L"web/app/index.html", L"web/app/version.txt"},
               {L"web/app/#/home", L"web/app/version.txt"},
               {L"web/app#/home", L"web/version.txt"},
               {L"index.html", L""},
               {L"/index.html", L""},
               {L"http://h/a/", L"http://h/a/version.txt"}};
  for (const auto& c : cases) EXPECT_EQ(rules::DeriveVersionUrl(c.index), c.version) << c.index;
}

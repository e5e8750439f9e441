// The client register "ZqUpdate.ini" and the pre-download step with the keeper library.
#include <gtest/gtest.h>

#include "Text/Utf.h"
#include "Wardmill/support/DaemonTestSupport.h"
#include "predownload/ClientInfoMgr.h"
#include "predownload/KeeperBinder.h"
#include "predownload/PreDownload.h"
#include "util/DaemonKv.h"
#include "util/Ini.h"

namespace wardmill {
namespace {

using namespace wardmill_test;

// Runs WriteZqServiceCfg in a sandboxed folder tree and checks what it leaves behind: keys in the
// service's own configuration, the client register, and the journal of a fake keeper library. The
// fixture lays out both fakes, a configuration with relative paths and a version file, so each
// test needs only Run and then reads files back. State carries over between Run calls on one
// fixture, which is how the tests check repeated and changed runs. The last two tests skip that
// step and call the keeper binder and the parsing helpers directly.
struct PreDownloadFixture {
  Sandbox box;
  // The members below build on each other, so their declaration order matters. ServiceFolder ends
  // with a backslash and ImportantFolder does not, hence the differing joins.
  std::wstring service = box.folders.ServiceFolder();
  std::wstring cfg = service + L"PreDownload.cfg";
  std::wstring important = box.folders.ImportantFolder();
  std::wstring clients = important + L"\\ZqUpdate.ini";
  // Stays null until a run asks for the library through the callback in Run; later runs reuse the
  // same binder.
  std::unique_ptr<KeeperBinder> keeper;

  PreDownloadFixture() {
    PlaceFake(L"fake_holder.exe", box.folders.KeeperProgram());
    PlaceFake(L"KQbgupKeeper.dll", service + L"KQbgupKeeper.dll");
    IniWrite(cfg, L"PreDownload", L"PID", L"1001");
    // Relative to the service folder and with a [PID] placeholder, so a registering run has both
    // to resolve.
    IniWrite(cfg, L"PreDownload", L"PreDownloadPath",
             L"..\\" + box.folders.importantName + L"\\[PID]");
    IniWrite(cfg, L"PreDownload", L"PreDownloadVer",
             L"..\\" + box.folders.importantName + L"\\[PID]\\ver.ini");
    IniWrite(cfg, L"PreDownload", L"SevRegUpdatePath", L"reg\\[PID]");
    PutFile(important + L"\\1001\\ver.ini",
            Ansi(L"[INFO]\r\nPRODUCTINFO=A=V1.0.0.5; ;B=V2.1.3\r\nNSRSBH=税号\r\n"));
  }
  // install "1" registers, "2" unregisters and "0" does neither; atOnce "1" matters only when
  // registering.
  void Run(const wchar_t* install, const wchar_t* atOnce = L"0") {
    WriteZqServiceCfg(box.folders, {install, atOnce}, [this]() -> KeeperBinder& {
      if (!keeper) keeper = std::make_unique<KeeperBinder>(service + L"KQbgupKeeper.dll");
      return *keeper;
    });
  }
  std::vector<std::string> Journal() {
    return testing_support::JournalLines(service, L"KQbgupKeeper");
  }
  // An absent key and an empty value both come back as an empty string.
  std::wstring Key(const wchar_t* section, const wchar_t* key) {
    return IniRead(cfg, section, key, L"").value;
  }
};

TEST(PreDownload, RegisterMakesPathsAbsoluteAndRecordsTheClient) {
  PreDownloadFixture f;
  f.Run(L"1", L"1");
  EXPECT_EQ(f.Journal(),
            (std::vector<std::string>{text::WideToUtf8(L"RegisterTamberkbgupIntf|" +
                                                       f.box.folders.KeeperProgram() + L"|1001")}));
  // From the service folder, ".." leads to the parent, then the important folder follows and [PID]
  // becomes 1001.
  EXPECT_EQ(f.Key(L"PreDownload", L"PreDownloadPath"), f.important + L"\\1001");
  EXPECT_EQ(f.Key(L"PreDownload", L"PreDownloadVer"), f.important + L"\\1001\\ver.ini");
  // This key is only made absolute; its placeholder stays.
  EXPECT_EQ(f.Key(L"PreDownload", L"SevRegUpdatePath"), f.service + L"reg\\[PID]");
  EXPECT_EQ(f.Key(L"Task", L"predownEnable"), L"1");
  EXPECT_EQ(IniRead(f.important + L"\\UpdateTaskPersist.dat", L"command", L"ImmediateExecOnce", L"")
                .value,
            L"1");

  const auto ids = IniKeys(f.clients, L"ClientInfo");
  ASSERT_EQ(ids.size(), 1u);
  const std::wstring id = ids[0];
  // 32 digits, 4 hyphens and 2 braces.
  EXPECT_EQ(id.size(), 38u);  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  EXPECT_EQ(IniRead(f.clients, L"ClientInfo", id, L"").value,
            L"path=" + f.important + L"\\1001;exeLst=;libPath=" + f.important +
                L"\\1001\\ver.ini;funcParams=;autoUpdate=1;autoInstall=1;preDeploy=1");
  // The blank item between the semicolons of PRODUCTINFO yields no key.
  EXPECT_EQ(IniKeys(f.clients, L"UpgradeStatus_" + id), (std::vector<std::wstring>{L"A", L"B"}));
  const std::wstring b = IniRead(f.clients, L"UpgradeStatus_" + id, L"B", L"").value;
  // V2.1.3 is stored padded: the first part to two digits, the third to three, the middle one as
  // it was.
  EXPECT_EQ(KvGet(b, L"curVer"), L"V02.1.003");
  // Only the start is compared, because the line ends in a time that differs from run to run.
  EXPECT_EQ(b.find(L"curVer=V02.1.003;upgradeVer=V02.1.003;path=;status=0;md5=;lastUpdateTime="),
            0u);

  // Again: the same id, the paths as they were, the status section untouched.
  IniWrite(f.clients, L"UpgradeStatus_" + id, L"B", L"hand written");
  // The configured paths are absolute by now, so this also shows that resolving them twice changes
  // nothing.
  f.Run(L"1");
  EXPECT_EQ(IniKeys(f.clients, L"ClientInfo"), ids);
  EXPECT_EQ(f.Key(L"PreDownload", L"PreDownloadPath"), f.important + L"\\1001");
  EXPECT_EQ(IniRead(f.clients, L"UpgradeStatus_" + id, L"B", L"").value, L"hand written");
}

TEST(PreDownload, ClientFlagsSurviveAndChangedVersionFileRewritesStatus) {
  PreDownloadFixture f;
  f.Run(L"1");
  const std::wstring id = IniKeys(f.clients, L"ClientInfo")[0];
  std::wstring line = IniRead(f.clients, L"ClientInfo", id, L"").value;
  // Switches one flag off in the stored line; the next run has to update the line without
  // resetting it to 1.
  IniWrite(f.clients, L"ClientInfo", id, KvSet(line, L"autoUpdate", L"0"));
  // A key no version file names, to tell a replaced section from a merged one.
  IniWrite(f.clients, L"UpgradeStatus_" + id, L"Old", L"x");
  PutFile(f.important + L"\\1001\\ver2.ini", "[INFO]\r\nPRODUCTINFO=C=V3.0.1\r\n");
  // A version path other than the recorded one is what makes the run rewrite the status section.
  IniWrite(f.cfg, L"PreDownload", L"PreDownloadVer", f.important + L"\\1001\\ver2.ini");
  f.Run(L"1");

  ClientInfoMgr mgr(f.clients);
  // A new version file alone does not add a second client.
  ASSERT_EQ(mgr.Count(), 1);
  EXPECT_FALSE(mgr.Items(0).autoUpdate);
  EXPECT_TRUE(mgr.Items(0).preDeploy);
  // A and B from the first run are gone along with Old.
  EXPECT_EQ(IniKeys(f.clients, L"UpgradeStatus_" + id), (std::vector<std::wstring>{L"C"}));
}

TEST(PreDownload, UnregisterAndMissingFiles) {
  PreDownloadFixture f;
  f.Run(L"2", L"1");
  EXPECT_EQ(f.Journal(), (std::vector<std::string>{text::WideToUtf8(
                             L"UnregisterTamberkbgupIntf|" + f.box.folders.KeeperProgram())}));
  EXPECT_EQ(f.Key(L"Task", L"predownEnable"), L"0");
  // Paths are resolved only when registering.
  EXPECT_EQ(f.Key(L"PreDownload", L"SevRegUpdatePath"), L"reg\\[PID]");  // untouched
  EXPECT_FALSE(Exists(f.clients));
  EXPECT_FALSE(Exists(f.important + L"\\UpdateTaskPersist.dat"));

  f.Run(L"0", L"1");  // neither
  ::DeleteFileW(f.box.folders.KeeperProgram().c_str());
  f.Run(L"1", L"1");  // no pre-download program: nothing at all
  // Still the "0" of the unregistering run; a registration that went through would have set "1".
  EXPECT_EQ(f.Key(L"Task", L"predownEnable"), L"0");
  EXPECT_FALSE(Exists(f.clients));
}

TEST(PreDownload, MissingKeeperLibraryStillRecords) {
  PreDownloadFixture f;
  ::DeleteFileW((f.service + L"KQbgupKeeper.dll").c_str());
  f.Run(L"1");
  // The binder exists, so the run did ask for the library; failing to load it stops neither the
  // flag nor the client entry.
  EXPECT_FALSE(f.keeper->Bound());
  EXPECT_EQ(f.Key(L"Task", L"predownEnable"), L"1");
  EXPECT_EQ(IniKeys(f.clients, L"ClientInfo").size(), 1u);
}

// A fault inside the keeper library ends only that call: logged, answered false; its next calls
// work.
TEST(PreDownload, AFaultInTheKeeperEndsOnlyThatCall) {
  PreDownloadFixture f;
  KeeperBinder keeper(f.service + L"KQbgupKeeper.dll");
  ASSERT_TRUE(keeper.Bound());
  // Set up before the faults so that it catches the lines they log.
  testing_support::BoundaryLines boundary;
  ASSERT_TRUE(testing_support::ScriptFaults(
      f.service, L"KQbgupKeeper", "RegisterTamberkbgupIntf\r\nUnregisterTamberkbgupIntf\r\n"));
  EXPECT_FALSE(keeper.Register(L"C:\\p.exe", L"1001"));
  EXPECT_FALSE(keeper.Unregister(L"C:\\p.exe"));
  EXPECT_EQ(boundary.Lines(),
            (std::vector<std::string>{
                testing_support::FaultText("KQbgupKeeper.RegisterTamberkbgupIntf"),
                testing_support::FaultText("KQbgupKeeper.UnregisterTamberkbgupIntf")}));
  // An empty script ends the faults; the same binder is then used again without rebinding.
  ASSERT_TRUE(testing_support::ScriptFaults(f.service, L"KQbgupKeeper", ""));
  EXPECT_TRUE(keeper.Unregister(L"C:\\p.exe"));
  // The two faulted calls left no journal line.
  EXPECT_EQ(f.Journal(), (std::vector<std::string>{"UnregisterTamberkbgupIntf|C:\\p.exe"}));
}

TEST(ClientInfo, FlagsAndProductItems) {
  // Only "0" and "false" in any of these spellings switch a flag off, so an empty or unreadable
  // value counts as on.
  for (const wchar_t* yes : {L"1", L"true", L"TRUE", L"5", L"", L"junk"})
    EXPECT_TRUE(ReadFlag(yes));
  for (const wchar_t* no : {L"0", L"false", L"False"}) EXPECT_FALSE(ReadFlag(no));
  EXPECT_EQ(SplitProductInfo(L"A=V1.0.0.5; ;B=V2.1.3"),
            (std::vector<std::wstring>{L"A=V1.0.0.5", L"B=V2.1.3"}));
  // Spaces separate items as semicolons do, unless double quotes enclose them; the quotes
  // themselves are dropped.
  EXPECT_EQ(SplitProductInfo(L"A=1 B=2;\"C=x y\""),
            (std::vector<std::wstring>{L"A=1", L"B=2", L"C=x y"}));
}

}  // namespace
}  // namespace wardmill

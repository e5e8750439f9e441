// Product packages: backup, install and restore leave the install folder old or fully new,
// never a mix, whatever single file operation fails; the repository decides what is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "Text/Utf.h"
#include "Wardmill/support/DaemonTestSupport.h"
#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "product/BackupPlan.h"
#include "product/InstallProduct.h"
#include "product/PendingInstalls.h"
#include "product/ProductInstaller.h"
#include "util/FileOps.h"
#include "util/FileTree.h"
#include "util/Processes.h"

namespace wardmill {
namespace {

using namespace wardmill_test;

constexpr wchar_t kPid[] = L"1001";

std::string ManifestText(const std::wstring& version, const std::wstring& extra = L"",
                         const std::wstring& userCfg = LR"(["config\\user.ini"])") {
  return text::WideToUtf8(LR"({"apps":[{"pid":"1001","name":"产品","version":")" + version +
                          LR"(","path":"%WinDrive%\\Apps\\Foo","main":"a.exe",)" +
                          LR"("usercfg":)" + userCfg + LR"(,"svc":{"id":"S1","bin":"a.exe",)" +
                          LR"("eventplan":"180"}})" + extra + L"]}");
}

// An installed version 1 and a package of version 2 that changes, adds and carries a user
// configuration file. "x.del" is a real file of the product, not a marker of anything.
struct Fixture {
  Sandbox box;
  FakeExtractor extractor;
  FakeRepository repository;
  FakeServiceHost host;
  std::wstring installDir = box.folders.systemDrive + L"\\Apps\\Foo";
  std::wstring archive = box.folders.ProgramFolder() + L"Foo.dat";
  PackageFiles v1 = {{L"InstallManifest.json", ManifestText(L"V1.0.0")},
                     {L"a.exe", "program v1"},
                     {L"lib\\b.dll", "library v1"},
                     {L"config\\user.ini", "[user]\r\nname=mine\r\n"},
                     {L"x", "x v1"},
                     {L"x.del", "x.del v1"},
                     {L"old-only.txt", "kept"}};
  PackageFiles v2 = {{L"InstallManifest.json", ManifestText(L"V2.0.0")},
                     {L"a.exe", "program v2, longer"},
                     {L"lib\\b.dll", "library v2"},
                     {L"lib\\new\\deep\\c.dat", "brand new"},
                     {L"config\\user.ini", "[user]\r\nname=package default\r\n"},
                     {L"x", "x v2"},
                     {L"x.del", "x.del v2"},
                     {L"added.txt", "added"}};

  void LayOutVersion1() {
    // Without what an earlier run left beside the folder, every run takes the same steps.
    FileOps().DeleteTree(installDir + L"_Backup\\");
    FileOps().DeleteTree(installDir + L"\\");
    for (const auto& [rel, bytes] : v1) PutFile(installDir + L"\\" + rel, bytes);
    repository.records[kPid] = {L"V1.0.0", installDir, L""};
    repository.installs.clear();
    extractor.Register(archive, v2);
  }
  // The install folder's files before and after installing version 2 over version 1.
  PackageFiles Version(bool installed) const {
    std::map<std::wstring, std::string> files(v1.begin(), v1.end());
    for (const auto& [rel, bytes] : installed ? v2 : PackageFiles()) {
      if (rel != L"config\\user.ini" || !files.count(rel))
        files[rel] = bytes;  // the user's copy stays
    }
    return PackageFiles(files.begin(), files.end());
  }
  Snapshot Expected(bool installed) const { return SnapshotOf(Version(installed)); }
  bool Install(FileOps& files) {
    return DoProductInstall({box.folders, files, extractor, repository, host});
  }
  std::wstring PlanPath() const { return installDir + L"_Backup\\restore.plan"; }
  // Installs the package, but neither the record nor the backup folder can be removed after.
  // Unless `marked`, the record cannot be marked done either: what a run cut short after the
  // copies leaves.
  // A record that is marked done never rolls the folder back: the installation counts. One
  // that is not would, so the repository is not told and the installation counts as failed.
  void InstallKeepingTheRecord(bool marked) {
    StepFailingFileOps ops;
    ops.failIf = [&](const std::wstring& op, const std::wstring& path) {
      return (op == L"Delete" && path == PlanPath()) ||
             (op == L"Move" && path == installDir + L"_Backup") ||
             (!marked && op == L"WriteWhole" && path == installDir + L"_Backup\\done.mark");
    };
    ASSERT_EQ(Install(ops), marked);
    ASSERT_TRUE(Exists(PlanPath()));
  }
  // Version 2 adds two user configuration files.
  void PackageAddsUserCfg() {
    v1.erase(std::find_if(v1.begin(), v1.end(),
                          [](const auto& file) { return file.first == L"config\\user.ini"; }));
    v2[0].second = ManifestText(L"V2.0.0", L"", LR"(["config\\user.ini","config\\other.ini"])");
    v2.push_back({L"config\\other.ini", "other default"});
  }
  std::wstring DeleteDir() const { return installDir + L"_delete"; }
  // Installs version 2 over version 1 until its copy of lib\b.dll, from which on every step
  // fails: the restore cannot put the files back, and the backup and its record stay.
  void InterruptMidInstall() {
    LayOutVersion1();
    StepFailingFileOps ops;
    bool broken = false;
    ops.failIf = [&](const std::wstring& op, const std::wstring& path) {
      return broken = broken || (op == L"Copy" && path == installDir + L"\\lib\\b.dll");
    };
    ASSERT_FALSE(Install(ops));
    ASSERT_TRUE(broken);
    ASSERT_TRUE(Exists(PlanPath()));
  }
};

// The step numbers (1-based) of the logged operations of this kind on exactly this path.
std::vector<int> StepsOn(const StepFailingFileOps& ops, const std::wstring& operation,
                         const std::wstring& path) {
  std::vector<int> steps;
  for (size_t i = 0; i < ops.log.size(); ++i) {
    if (ops.log[i] == std::to_wstring(i + 1) + L" " + operation + L" " + path) {
      steps.push_back(int(i + 1));
    }
  }
  return steps;
}

TEST(ProductInstaller, EveryFailingStepLeavesOldOrWholeNew) {
  Fixture f;
  f.LayOutVersion1();
  const Snapshot before = f.Expected(false), after = f.Expected(true);
  ASSERT_EQ(TakeSnapshot(f.installDir), before);
  const std::string userCfg = GetFile(f.installDir + L"\\config\\user.ini");

  StepFailingFileOps counting;
  ASSERT_TRUE(f.Install(counting));
  ASSERT_EQ(TakeSnapshot(f.installDir), after);
  const int steps = counting.steps;
  ASSERT_GT(steps, 10);

  int failures = 0;
  for (int k = 1; k <= steps; ++k) {
    f.LayOutVersion1();
    StepFailingFileOps ops;
    ops.failAt = {k};
    const bool ok = f.Install(ops);
    const std::wstring row = L"step " + ops.log[size_t(k - 1)];
    SCOPED_TRACE(text::WideToUtf8(row));
    EXPECT_EQ(TakeSnapshot(f.installDir), ok ? after : before);
    EXPECT_EQ(GetFile(f.installDir + L"\\config\\user.ini"), userCfg);
    EXPECT_EQ(f.repository.installs.size(), ok ? 1u : 0u);
    EXPECT_FALSE(Exists(f.installDir + L"_Backup\\restore.plan"));
    // The unpack folder goes, unless removing it is the step that fails (the next run empties
    // it first).
    const std::wstring unpack = f.box.folders.ProgramFolder() + L"FooTmp\\";
    if (ops.log[size_t(k - 1)] != std::to_wstring(k) + L" DeleteTree " + unpack) {
      EXPECT_FALSE(Exists(unpack));
    }
    failures += ok ? 0 : 1;
  }
  EXPECT_GT(failures, 0);
}

TEST(ProductInstaller, IncompleteRestoreKeepsBackupAndNextRunRollsBack) {
  Fixture f;
  const Snapshot before = f.Expected(false);
  f.InterruptMidInstall();
  EXPECT_TRUE(f.box.Logged(L"保留备份目录"));
  // The files copied before b.dll are new, the rest old: a mix for the next run to repair.
  const Snapshot mixed = TakeSnapshot(f.installDir);
  EXPECT_NE(mixed, before);
  EXPECT_NE(mixed, f.Expected(true));

  // The next run rolls the leftover back first: when it writes its own backup record, before
  // installing, the folder is the old version again. Then it installs.
  std::optional<Snapshot> whenRecorded;
  StepFailingFileOps next;
  next.failIf = [&](const std::wstring& op, const std::wstring& path) {
    if (op == L"WriteWhole" && path == f.PlanPath() && !whenRecorded) {
      whenRecorded = TakeSnapshot(f.installDir);
    }
    return false;
  };
  EXPECT_TRUE(f.Install(next));
  EXPECT_TRUE(f.box.Logged(L"发现未完成的安装"));
  EXPECT_EQ(whenRecorded, before);
  EXPECT_EQ(TakeSnapshot(f.installDir), f.Expected(true));
  EXPECT_FALSE(Exists(f.installDir + L"_Backup"));
}

TEST(ProductInstaller, NoInstallationStartsBesideABackupThatCouldNotBeRemoved) {
  Fixture f;
  const Snapshot before = f.Expected(false);
  f.InterruptMidInstall();
  // The next run rolls the folder back and marks the record done, but the backup can be
  // neither deleted nor moved aside. Were the installation to go on, its own record would lie
  // beside that mark and count as done: cut short (here after its copy of lib\b.dll, which
  // follows the roll-back's), it would never be rolled back.
  StepFailingFileOps ops;
  int copies = 0;
  bool cut = false;
  ops.failIf = [&](const std::wstring& op, const std::wstring& path) {
    if (op == L"Copy" && path == f.installDir + L"\\lib\\b.dll") cut = cut || ++copies > 1;
    return cut || (op == L"Delete" && path == f.PlanPath()) ||
           (op == L"Move" && path == f.installDir + L"_Backup");
  };
  EXPECT_FALSE(f.Install(ops));
  EXPECT_EQ(copies, 1);
  // With the package gone, the next run removes the done record: the folder is the old one.
  ASSERT_TRUE(::DeleteFileW(f.archive.c_str()));
  FileOps real;
  EXPECT_TRUE(f.Install(real)) << f.box.AllLines();
  EXPECT_EQ(TakeSnapshot(f.installDir), before);
  EXPECT_FALSE(Exists(f.installDir + L"_Backup"));
  EXPECT_TRUE(f.repository.installs.empty());
}

TEST(ProductInstaller, HalfInstalledFolderWhosePackageIsGoneIsLoggedAndRolledBack) {
  Fixture f;
  f.InterruptMidInstall();
  EXPECT_FALSE(f.box.Logged(L"其安装包已不在"));  // that run had the package
  const Snapshot mixed = TakeSnapshot(f.installDir);
  ASSERT_TRUE(::DeleteFileW(f.archive.c_str()));  // the package is gone
  // With a saved copy missing the backup cannot roll the folder back: it stays as it is, and
  // every run says so.
  const std::wstring savedExe = f.installDir + L"_Backup\\files\\a.exe";
  const std::string exe = GetFile(savedExe);
  ASSERT_TRUE(::DeleteFileW(savedExe.c_str()));
  FileOps real;
  for (int run = 0; run < 2; ++run) {
    f.box.lines.clear();
    EXPECT_TRUE(f.Install(real));
    EXPECT_TRUE(f.box.Logged(L"发现未完成的安装,其安装包已不在[" + f.installDir + L"]"));
    EXPECT_TRUE(f.box.Logged(L"备份不完整,无法还原"));
    EXPECT_EQ(TakeSnapshot(f.installDir), mixed);
    EXPECT_TRUE(Exists(f.PlanPath()));
  }
  // Whole again, the backup rolls the folder back to the old version; later runs are quiet.
  PutFile(savedExe, exe);
  for (int run = 0; run < 2; ++run) {
    f.box.lines.clear();
    EXPECT_TRUE(f.Install(real));
    EXPECT_EQ(f.box.Logged(L"其安装包已不在"), run == 0) << run;
    EXPECT_EQ(TakeSnapshot(f.installDir), f.Expected(false)) << run;
    EXPECT_FALSE(Exists(f.installDir + L"_Backup")) << run;
  }
  EXPECT_FALSE(Exists(f.box.folders.PendingInstallsFolder()));
  EXPECT_TRUE(f.repository.installs.empty());
}

TEST(ProductInstaller, LeftoverBackupWithoutRecordIsSetAsideNotDeleted) {
  Fixture f;
  f.LayOutVersion1();
  PutFile(f.installDir + L"_Backup\\files\\a.exe", "someone's copy");
  FileOps real;
  EXPECT_TRUE(f.Install(real));
  EXPECT_EQ(TakeSnapshot(f.installDir), f.Expected(true));
  EXPECT_TRUE(f.box.Logged(L"发现未完成的备份"));
  // The stamped copy keeps its content.
  WIN32_FIND_DATAW data;
  ASSERT_TRUE(win::UniqueFind(::FindFirstFileW((f.installDir + L"_Backup.*").c_str(), &data)));
  EXPECT_EQ(GetFile(f.installDir.substr(0, f.installDir.find_last_of(L'\\') + 1) + data.cFileName +
                    L"\\files\\a.exe"),
            "someone's copy");
}

TEST(ProductInstaller, RepositoryDecidesAndRecordsWithEscapedParams) {
  Fixture f;
  const std::wstring manifest =
      LR"({"apps":[{"pid":"same","version":"V1.0.0","path":"%WinDrive%\\A","main":"m.exe"},)"
      LR"({"pid":"older","version":"V1.0.1","path":"%WinDrive%\\B","main":"m.exe","usercfg":[]},)"
      LR"({"pid":"nomain","version":"V1.0.0","path":"%WinDrive%\\C"},)"
      LR"({"pid":"new","name":"a;b=c","version":"V1.0.0","path":"%WinDrive%\\D","main":"m.exe",)"
      LR"("svc":{"id":"S9","bin":"m.exe","eventplan":"60"}}]})";
  f.extractor.Register(f.archive,
                       {{L"InstallManifest.json", text::WideToUtf8(manifest)}, {L"m.exe", "m"}});
  const std::wstring drive = f.box.folders.systemDrive;
  PutFile(drive + L"\\A\\m.exe", "old");
  PutFile(drive + L"\\B\\m.exe", "old");
  f.repository.records[L"same"] = {L"V1.0.0", drive + L"\\A", L""};
  f.repository.records[L"older"] = {L"V1.0.0", drive + L"\\B", L""};
  f.repository.records[L"nomain"] = {L"V1.0.0", drive + L"\\C", L""};
  FileOps real;
  EXPECT_TRUE(f.Install(real));

  EXPECT_EQ(f.repository.installs, (std::vector<std::wstring>{L"older", L"new"}));
  EXPECT_EQ(GetFile(drive + L"\\A\\m.exe"), "old");  // skipped, folder still made
  EXPECT_EQ(GetFile(drive + L"\\B\\m.exe"), "m");
  EXPECT_TRUE(Exists(drive + L"\\C"));
  EXPECT_FALSE(Exists(drive + L"\\C\\m.exe"));
  EXPECT_EQ(f.repository.records[L"new"].path, drive + L"\\D");
  EXPECT_EQ(f.repository.records[L"new"].params,
            L"Name=a&lim%b&eq%c;main=m.exe;exccmd=;SvcID=S9;SvcBin=m.exe;EventPlan=60;");
  ASSERT_EQ(f.host.added.size(), 1u);
  EXPECT_EQ(f.host.added[0].second, L"SvcBin=m.exe;EventPlan=60;SvcVer=V1.0.0;");
}

TEST(ProductInstaller, WithoutUserCfgListExistingFilesStay) {
  Fixture f;
  f.extractor.Register(f.archive,
                       {{L"InstallManifest.json",
                         R"({"apps":[{"pid":"p","version":"V1.0.0","path":"%WinDrive%\\E"}]})"},
                        {L"keep.txt", "package"},
                        {L"new.txt", "package"}});
  PutFile(f.box.folders.systemDrive + L"\\E\\keep.txt", "mine");
  FileOps real;
  EXPECT_TRUE(f.Install(real));
  EXPECT_EQ(GetFile(f.box.folders.systemDrive + L"\\E\\keep.txt"), "mine");
  EXPECT_EQ(GetFile(f.box.folders.systemDrive + L"\\E\\new.txt"), "package");
}

TEST(ProductInstaller, ManifestEncodingsAndOnlyDatFiles) {
  Fixture f;
  const std::wstring text =
      LR"({"apps":[{"pid":"u","name":"名称","version":"V1.0.0","path":"%WinDrive%\\名称"}]})";
  f.extractor.Register(f.box.folders.ProgramFolder() + L"bom.dat",
                       {{L"InstallManifest.json", "\xEF\xBB\xBF" + text::WideToUtf8(text)}});
  const std::wstring ansi =
      LR"({"apps":[{"pid":"a","version":"V1.0.0","path":"%WinDrive%\\中文"}]})";
  f.extractor.Register(f.box.folders.ProgramFolder() + L"ansi.DAT",
                       {{L"InstallManifest.json", Ansi(ansi)}});
  f.extractor.Register(f.box.folders.ProgramFolder() + L"other.data", {});
  f.extractor.Register(f.box.folders.ProgramFolder() + L"other.dat1", {});
  FileOps real;
  EXPECT_TRUE(f.Install(real));
  EXPECT_TRUE(Exists(f.box.folders.systemDrive + L"\\名称\\InstallManifest.json"));
  EXPECT_TRUE(Exists(f.box.folders.systemDrive + L"\\中文\\InstallManifest.json"));
  EXPECT_EQ(f.extractor.extracted.size(), 2u);
  for (const auto& a : f.extractor.extracted) {
    EXPECT_TRUE(a.size() > 4 && _wcsicmp(a.substr(a.size() - 4).c_str(), L".dat") == 0);
  }
}

TEST(ProductInstaller, StaleUnpackFolderIsEmptiedAndExceptionsFailTheRun) {
  Fixture f;
  f.extractor.Register(
      f.archive, {{L"InstallManifest.json", R"({"apps":[{"pid":"p","path":"%WinDrive%\\F"}]})"}});
  PutFile(f.box.folders.ProgramFolder() + L"FooTmp\\stale.txt", "left by an earlier run");
  FileOps real;
  EXPECT_TRUE(f.Install(real));
  EXPECT_FALSE(Exists(f.box.folders.systemDrive + L"\\F\\stale.txt"));

  f.repository.onQuery = [] { throw std::runtime_error("repository broke"); };
  EXPECT_FALSE(f.Install(real));
  EXPECT_TRUE(f.box.Logged(L"DoInstallProducs err :repository broke"));
  EXPECT_FALSE(Exists(f.box.folders.ProgramFolder() + L"FooTmp"));
}

TEST(ProductInstaller, RefusedArchiveAndBadInstallFolder) {
  Fixture f;
  f.extractor.Register(f.archive, {{L"InstallManifest.json", "{}"}}, /*refused=*/true);
  f.extractor.Register(
      f.box.folders.ProgramFolder() + L"Rel.dat",
      {{L"InstallManifest.json", R"({"apps":[{"pid":"r","path":"relative\\dir"},{"pid":"e"}]})"},
       {L"f.txt", "x"}});
  FileOps real;
  EXPECT_FALSE(f.Install(real));  // the entries without an absolute folder fail
  EXPECT_TRUE(f.box.Logged(L"ForgeUnZipFile Fail"));
  EXPECT_TRUE(f.box.Logged(L"安装产品[name:,pid:r] 失败"));
  EXPECT_TRUE(f.box.Logged(L"安装产品[name:,pid:e] 失败"));
  EXPECT_FALSE(Exists(f.box.folders.ProgramFolder() + L"FooTmp"));
  EXPECT_FALSE(Exists(f.box.folders.ProgramFolder() + L"relative"));
  EXPECT_TRUE(f.repository.installs.empty());
}

TEST(ProductInstaller, BackupCopiesReachTheDiskBeforeTheirRecord) {
  Fixture f;
  f.LayOutVersion1();
  StepFailingFileOps ops;
  ASSERT_TRUE(f.Install(ops));
  const std::vector<int> record = StepsOn(ops, L"WriteWhole", f.PlanPath());
  ASSERT_EQ(record.size(), 1u);
  int copies = 0;
  for (const auto& [rel, bytes] : f.v1) {
    const std::wstring saved = f.installDir + L"_Backup\\files\\" + rel;
    for (const int copy : StepsOn(ops, L"Copy", saved)) {
      ++copies;
      EXPECT_EQ(StepsOn(ops, L"Flush", saved), std::vector<int>{copy + 1}) << text::WideToUtf8(rel);
      EXPECT_LT(copy, record[0]);
    }
  }
  EXPECT_EQ(copies, 5);  // every file the package replaces, not the user's configuration
}

TEST(ProductInstaller, InstalledAndRestoredCopiesReachTheDiskBeforeTheRecordGoes) {
  // Rows: the installation succeeds; its copy of "x" fails twice and the folder is restored.
  for (const bool restored : {false, true}) {
    SCOPED_TRACE(restored ? "restored" : "installed");
    Fixture f;
    f.LayOutVersion1();
    StepFailingFileOps ops;
    int failures = 0;
    if (restored) {
      ops.failIf = [&](const std::wstring& op, const std::wstring& path) {
        return op == L"Copy" && path == f.installDir + L"\\x" && failures++ < 2;
      };
    }
    int heard = 0;
    f.repository.onInstall = [&] { heard = ops.steps; };
    EXPECT_EQ(f.Install(ops), !restored);
    const std::vector<int> removed = StepsOn(ops, L"Delete", f.PlanPath());
    ASSERT_EQ(removed.size(), 1u);
    // Each copy into the install folder that was made is flushed right after it, before the
    // record goes and before the repository hears of the version.
    const std::wstring inside = L" Copy " + f.installDir + L"\\";
    int copies = 0, afterFailure = 0;
    for (size_t i = 0; i < ops.log.size(); ++i) {
      const int step = int(i + 1);
      const size_t at = ops.log[i].find(inside);
      if (at == std::wstring::npos || std::count(ops.failed.begin(), ops.failed.end(), step) != 0) {
        continue;
      }
      const std::wstring path = ops.log[i].substr(at + 6);
      ASSERT_LT(i + 1, ops.log.size());
      EXPECT_EQ(ops.log[i + 1], std::to_wstring(step + 1) + L" Flush " + path);
      EXPECT_LT(step + 1, removed[0]);
      ++copies;
      afterFailure += !ops.failed.empty() && step > ops.failed[0] ? 1 : 0;
    }
    if (restored) {
      EXPECT_GT(afterFailure, 0);  // the restore's copies
    } else {
      EXPECT_EQ(copies, 7);  // every package file but the user's configuration
      EXPECT_GT(heard, removed[0]);
    }
  }
}

TEST(ProductInstaller, AFileInTheFoldersPlaceFailsAtTheFolder) {
  Fixture f;
  f.extractor.Register(
      f.archive, {{L"InstallManifest.json", R"({"apps":[{"pid":"p","path":"%WinDrive%\\G"}]})"},
                  {L"sub\\c.dat", "c"}});
  const std::wstring dir = f.box.folders.systemDrive + L"\\G";
  PutFile(dir + L"\\sub", "a file");
  FileOps real;
  EXPECT_FALSE(f.Install(real));
  EXPECT_TRUE(f.box.Logged(L"创建目录[" + dir + L"\\sub]失败,请检查,LastErr:183"))
      << f.box.AllLines();
  EXPECT_EQ(TakeSnapshot(dir), SnapshotOf({{L"sub", "a file"}}));
}

// A product whose programs can run: copies of the file holder (with a tag appended that the
// program does not read), installed from packages with "usercfg": [] (everything replaced).
struct RunningProduct : Fixture {
  std::string holder = GetFile(testing_support::FakesDir() + L"fake_holder.exe");
  PackageFiles Files(const std::string& tag) {
    return {
        {L"InstallManifest.json", ManifestText(L"V" + win::AnsiToWide(tag) + L".0.0", L"", L"[]")},
        {L"a.exe", holder + tag},
        {L"tools\\helper.exe", holder + tag},
        {L"data.txt", "data " + tag}};
  }
  void LayOut(const PackageFiles& files) {
    for (const auto& [rel, bytes] : files) PutFile(installDir + L"\\" + rel, bytes);
  }
  // The install folder without the journals the running copies write beside themselves.
  Snapshot Installed() {
    Snapshot snapshot = TakeSnapshot(installDir);
    for (auto it = snapshot.begin(); it != snapshot.end();) {
      const bool journal = it->first.find(L".JOURNAL.TXT") != std::wstring::npos;
      it = journal ? snapshot.erase(it) : std::next(it);
    }
    return snapshot;
  }
};

TEST(ProductInstaller, RollBackOfAnInterruptedInstallEndsTheProductAndMovesHeldFilesAside) {
  RunningProduct f;
  const PackageFiles v1 = f.Files("1"), v2 = f.Files("2");
  // Version 2 was being installed when the machine went down: the program and the helper are
  // new, the data file still old, one file added; the backup and its record are complete.
  f.LayOut(v1);
  BackupPlan plan;
  plan.installation = BackupPlan::InstallationOf(kPid, L"V2.0.0");
  for (const auto& [rel, bytes] : v1) {
    PutFile(f.installDir + L"_Backup\\files\\" + rel, bytes);
    plan.saved.push_back(rel);
  }
  PutFile(f.installDir + L"\\a.exe", v2[1].second);
  PutFile(f.installDir + L"\\tools\\helper.exe", v2[2].second);
  PutFile(f.installDir + L"\\added.txt", "added");
  plan.added = {L"added.txt"};
  PutFile(f.PlanPath(), plan.Serialize());
  f.extractor.Register(f.archive, v2);

  // Since then the product runs again: its main program and a helper of it.
  Holder program(f.installDir + L"\\a.exe");
  Holder helper(f.installDir + L"\\tools\\helper.exe");
  ASSERT_TRUE(program && helper);
  FileOps real;
  EXPECT_TRUE(f.Install(real)) << f.box.AllLines();
  EXPECT_TRUE(f.box.Logged(L"发现未完成的安装"));
  EXPECT_EQ(WaitExit(program.get()), kKilledExitCode);
  EXPECT_EQ(::WaitForSingleObject(helper.get(), 0), DWORD(WAIT_TIMEOUT));  // not the main program
  EXPECT_EQ(f.Installed(), SnapshotOf(v2));
  EXPECT_FALSE(Exists(f.installDir + L"_Backup"));
  // The running helper went aside to be replaced.
  std::vector<std::wstring> aside;
  ListFiles(f.DeleteDir(), aside);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(GetFile(aside[0]), v2[2].second);
}

TEST(ProductInstaller, MainProgramHoldingAFileIsEndedBeforeTheBackup) {
  RunningProduct f;
  f.LayOut(f.Files("1"));
  const PackageFiles v2 = f.Files("2");
  f.extractor.Register(f.archive, v2);
  // The running product holds one of its files without sharing it: it can be neither read
  // into the backup nor overwritten while the program runs.
  Holder program(f.installDir + L"\\a.exe", f.installDir + L"\\data.txt");
  ASSERT_TRUE(program);
  FileOps real;
  EXPECT_TRUE(f.Install(real)) << f.box.AllLines();
  EXPECT_EQ(WaitExit(program.get()), kKilledExitCode);
  EXPECT_EQ(f.Installed(), SnapshotOf(v2));
  EXPECT_FALSE(Exists(f.installDir + L"_Backup"));
  EXPECT_EQ(f.repository.installs, std::vector<std::wstring>{kPid});
}

TEST(ProductInstaller, AFileAnotherProgramHoldsRefusesTheInstallWithoutEndingTheProductAgain) {
  RunningProduct f;
  const PackageFiles v1 = f.Files("1");
  f.LayOut(v1);
  f.extractor.Register(f.archive, f.Files("2"));
  // A helper of the product, not its main program, holds the data file without sharing it.
  auto helper =
      std::make_unique<Holder>(f.installDir + L"\\tools\\helper.exe", f.installDir + L"\\data.txt");
  ASSERT_TRUE(*helper);
  FileOps real;
  // The first run cannot know who holds the file: it ends the main program and finds the file
  // still held.
  {
    Holder program(f.installDir + L"\\a.exe");
    ASSERT_TRUE(program);
    EXPECT_FALSE(f.Install(real));
    EXPECT_EQ(WaitExit(program.get()), kKilledExitCode);
  }
  // Later runs of the same package leave the product running while the file stays held.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Holder program(f.installDir + L"\\a.exe");
    ASSERT_TRUE(program);
    f.box.lines.clear();
    EXPECT_FALSE(f.Install(real));
    EXPECT_TRUE(
        f.box.Logged(L"文件被其他程序占用,不结束主程序,不安装[" + f.installDir + L"\\data.txt]"))
        << f.box.AllLines();
    EXPECT_EQ(::WaitForSingleObject(program.get(), 0), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(f.repository.installs.empty());
  }
  // Once the helper lets go (and the held file can be read again), the folder is the old
  // version, and the product is ended and updated.
  helper.reset();
  EXPECT_EQ(f.Installed(), SnapshotOf(v1));
  Holder program(f.installDir + L"\\a.exe");
  ASSERT_TRUE(program);
  EXPECT_TRUE(f.Install(real)) << f.box.AllLines();
  EXPECT_EQ(WaitExit(program.get()), kKilledExitCode);
  EXPECT_EQ(f.Installed(), SnapshotOf(f.Files("2")));
  EXPECT_FALSE(Exists(f.box.folders.PendingInstallsFolder()));
}

TEST(ProductInstaller, AHeldFileNoteGoesWithItsPackage) {
  Fixture f;  // no package lies beside the daemon
  PutFile(HeldNotePath(f.box.folders, f.installDir),
          HeldFile{BackupPlan::InstallationOf(kPid, L"V2.0.0"), L"data.txt"}.Serialize());
  FileOps real;
  EXPECT_TRUE(f.Install(real));
  EXPECT_FALSE(Exists(f.box.folders.PendingInstallsFolder()));
}

TEST(ProductInstaller, LiveHelperDuringAFailingInstallLeavesTheOldVersionWhole) {
  RunningProduct f;
  const PackageFiles v1 = f.Files("1");
  f.LayOut(v1);
  f.extractor.Register(f.archive, f.Files("2"));
  Holder helper(f.installDir + L"\\tools\\helper.exe");
  ASSERT_TRUE(helper);
  StepFailingFileOps ops;
  int installCopies = 0;  // both attempts of the installation's copy of the data file fail
  const std::wstring data = f.installDir + L"\\data.txt";
  ops.failIf = [&](const std::wstring& op, const std::wstring& path) {
    return op == L"Copy" && path == data && installCopies++ < 2;
  };
  EXPECT_FALSE(f.Install(ops));
  EXPECT_EQ(f.Installed(), SnapshotOf(v1));
  EXPECT_FALSE(Exists(f.installDir + L"_Backup"));  // the roll-back was whole
  EXPECT_EQ(::WaitForSingleObject(helper.get(), 0), DWORD(WAIT_TIMEOUT));
}

TEST(ProductInstaller, RollBackKeepsWhatTheUserChangedOrAdded) {
  Fixture f;
  f.PackageAddsUserCfg();
  f.LayOutVersion1();
  // The installation copied everything, then went down before its record was done and before
  // the repository heard of it.
  f.InstallKeepingTheRecord(false);
  f.repository.records.erase(kPid);
  // Since then the user edited one configuration file and put a file of their own into a
  // folder the installation made.
  PutFile(f.installDir + L"\\config\\user.ini", "[user]\r\nname=edited\r\n");
  PutFile(f.installDir + L"\\lib\\new\\deep\\mine.txt", "mine");

  FileOps real;
  EXPECT_TRUE(f.Install(real)) << f.box.AllLines();
  EXPECT_TRUE(f.box.Logged(L"发现未完成的安装"));
  EXPECT_TRUE(
      f.box.Logged(L"RestoreFiles 新增目录不为空,保留[" + f.installDir + L"\\lib\\new\\deep]"));
  PackageFiles expected = f.Version(true);
  expected.push_back({L"lib\\new\\deep\\mine.txt", "mine"});
  EXPECT_EQ(TakeSnapshot(f.installDir), SnapshotOf(expected));
  EXPECT_FALSE(Exists(f.installDir + L"_Backup"));
  // The edited file is kept aside; the untouched one was the installation's to delete.
  std::vector<std::wstring> kept;
  ListFiles(f.DeleteDir(), kept);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].find(L"user.ini."), std::wstring::npos);
  EXPECT_EQ(GetFile(kept[0]), "[user]\r\nname=edited\r\n");
  EXPECT_TRUE(f.box.Logged(L"RestoreFiles 用户配置文件已修改,移至[" + kept[0] + L"]"));
}

TEST(ProductInstaller, ARecordLeftByAnEarlierInstallationNeverRollsBackALaterOne) {
  // Rows: version 2 completed and marked its record done; version 2 was cut short.
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked" : "cut short");
    Fixture f;
    f.LayOutVersion1();
    // Version 2 installs, but neither its record nor its backup folder can be removed.
    f.InstallKeepingTheRecord(marked);

    // Version 3 carries a new program only: everything else stays as version 2 left it.
    f.extractor.Register(
        f.archive, {{L"InstallManifest.json", ManifestText(L"V3.0.0")}, {L"a.exe", "program v3"}});
    FileOps real;
    EXPECT_TRUE(f.Install(real));
    std::map<std::wstring, std::string> expected;
    for (const auto& [rel, bytes] : f.Version(true)) expected[rel] = bytes;
    expected[L"InstallManifest.json"] = ManifestText(L"V3.0.0");
    expected[L"a.exe"] = "program v3";
    EXPECT_EQ(TakeSnapshot(f.installDir),
              SnapshotOf(PackageFiles(expected.begin(), expected.end())));
    EXPECT_FALSE(f.box.Logged(L"发现未完成的安装"));
    EXPECT_TRUE(f.box.Logged(marked ? L"备份记录已完成" : L"备份记录不属于本次安装"));
    EXPECT_FALSE(Exists(f.installDir + L"_Backup"));
  }
}

TEST(ProductInstaller, AnInstallWhoseRecordCannotBeSettledIsNotRecordedAndTheNextRunRedoesIt) {
  Fixture f;
  f.LayOutVersion1();
  // The copies are made, but the record can be neither marked done nor removed: it would roll
  // the folder back, so the repository must not hear of the version.
  f.InstallKeepingTheRecord(false);
  EXPECT_TRUE(f.repository.installs.empty());
  EXPECT_EQ(f.repository.records[kPid].version, L"V1.0.0");
  EXPECT_TRUE(f.box.Logged(L"备份记录无法完成或删除,不记录本次安装[" + f.PlanPath() + L"]"));
  EXPECT_TRUE(f.box.Logged(L",pid:1001] 失败"));
  EXPECT_EQ(TakeSnapshot(f.installDir), f.Expected(true));

  // The next run, with the package still there, rolls back from the record and installs again.
  f.box.lines.clear();
  FileOps real;
  EXPECT_TRUE(f.Install(real)) << f.box.AllLines();
  EXPECT_FALSE(f.box.Logged(L"其安装包已不在"));
  EXPECT_EQ(TakeSnapshot(f.installDir), f.Expected(true));
  EXPECT_EQ(f.repository.records[kPid].version, L"V2.0.0");
  EXPECT_FALSE(Exists(f.installDir + L"_Backup"));
  EXPECT_FALSE(Exists(f.box.folders.PendingInstallsFolder()));
}

TEST(ProductInstaller, ARecordOfAnInstallationTheRepositoryRecordsIsNeverRolledBack) {
  Fixture f;
  f.LayOutVersion1();
  // Version 2 is in place and the repository records it, but its record was left behind, not
  // marked done (an earlier daemon told the repository regardless).
  f.InstallKeepingTheRecord(false);
  f.repository.records[kPid] = {L"V2.0.0", f.installDir, L""};
  f.repository.installs.clear();
  const Snapshot installed = f.Expected(true);
  ASSERT_EQ(TakeSnapshot(f.installDir), installed);
  FileOps real;
  // Rows: the package is still there (its entry is skipped); the package is gone.
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present ? "package present" : "package gone");
    if (!present) {
      ASSERT_TRUE(::DeleteFileW(f.archive.c_str()));
    }
    f.box.lines.clear();
    EXPECT_TRUE(f.Install(real)) << f.box.AllLines();
    EXPECT_FALSE(f.box.Logged(L"发现未完成的安装"));
    // A skipped entry's folder is no abandoned installation: only once the package is gone
    // does the run look at the record.
    EXPECT_EQ(f.box.Logged(L"备份记录所属的安装已记入应用仓库"), !present);
    EXPECT_EQ(TakeSnapshot(f.installDir), installed);
    EXPECT_TRUE(f.repository.installs.empty());
  }
  EXPECT_FALSE(Exists(f.installDir + L"_Backup"));
  EXPECT_FALSE(Exists(f.box.folders.PendingInstallsFolder()));
}

TEST(ProductInstaller, ACompletedInstallWhoseRecordStayedIsNotRolledBackWhenAppliedAgain) {
  Fixture f;
  f.PackageAddsUserCfg();
  f.LayOutVersion1();
  f.InstallKeepingTheRecord(true);
  // The same version is applied again (the repository lost its record), after the user edited
  // a configuration file that version brought.
  f.repository.records.erase(kPid);
  f.repository.installs.clear();
  PutFile(f.installDir + L"\\config\\user.ini", "[user]\r\nname=edited\r\n");
  FileOps real;
  EXPECT_TRUE(f.Install(real)) << f.box.AllLines();
  EXPECT_FALSE(f.box.Logged(L"发现未完成的安装"));
  EXPECT_TRUE(f.box.Logged(L"备份记录已完成"));
  PackageFiles expected = f.Version(true);
  for (auto& [rel, bytes] : expected) {
    if (rel == L"config\\user.ini") bytes = "[user]\r\nname=edited\r\n";
  }
  EXPECT_EQ(TakeSnapshot(f.installDir), SnapshotOf(expected));
  EXPECT_FALSE(Exists(f.DeleteDir()));
  EXPECT_FALSE(Exists(f.installDir + L"_Backup"));
  EXPECT_EQ(f.repository.installs, std::vector<std::wstring>{kPid});
}

TEST(ProductInstaller, MacrosExpand) {
  Sandbox box;
  EXPECT_EQ(ExpandInstallMacros(L"%windrive%\\Tamberk\\Foo", box.folders),
            box.folders.systemDrive + L"\\Tamberk\\Foo");
  EXPECT_EQ(ExpandInstallMacros(L"%WINDIR%x;%SysDir%y", box.folders),
            box.folders.windowsFolder + L"x;" + box.folders.systemFolder + L"y");
}

}  // namespace
}  // namespace wardmill

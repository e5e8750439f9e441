// Product packages: backup, install and restore leave the install folder old or fully new,
// never a mix, whatever single file operation fails; the repository decides what is installed.
#include <gtest/gtest.h>

#include "Text/Utf.h"
#include "Wardmill/support/DaemonTestSupport.h"
#include "Win/Ansi.h"
#include "product/InstallProduct.h"
#include "product/ProductInstaller.h"
#include "util/FileOps.h"

namespace wardmill {
namespace {

using namespace wardmill_test;

constexpr wchar_t kPid[] = L"1001";

std::string ManifestText(const std::wstring& version, const std::wstring& extra = L"") {
  return text::WideToUtf8(LR"({"apps":[{"pid":"1001","name":"产品","version":")" + version +
                          LR"(","path":"%WinDrive%\\Apps\\Foo","main":"a.exe",)" +
                          LR"("usercfg":["config\\user.ini"],"svc":{"id":"S1","bin":"a.exe",)" +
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
    FileOps().DeleteTree(installDir + L"\\");
    for (const auto& [rel, bytes] : v1) PutFile(installDir + L"\\" + rel, bytes);
    repository.records[kPid] = {L"V1.0.0", installDir, L""};
    repository.installs.clear();
    extractor.Register(archive, v2);
  }
  Snapshot Expected(bool installed) {
    PackageFiles files = v1;
    Snapshot expected;
    for (const auto& [rel, bytes] : v1) expected[Upper(rel)] = Fingerprint(bytes);
    if (!installed) return expected;
    for (const auto& [rel, bytes] : v2) {
      if (rel == L"config\\user.ini") continue;  // the user's copy stays
      expected[Upper(rel)] = Fingerprint(bytes);
    }
    return expected;
  }
  bool Install(FileOps& files) {
    return DoProductInstall({box.folders, files, extractor, repository, host});
  }
  static std::wstring Upper(std::wstring s) {
    ::CharUpperBuffW(s.data(), DWORD(s.size()));
    return s;
  }
};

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
    EXPECT_FALSE(Exists(f.box.folders.ProgramFolder() + L"FooTmp"));
    failures += ok ? 0 : 1;
  }
  EXPECT_GT(failures, 0);
}

TEST(ProductInstaller, IncompleteRestoreKeepsBackupAndNextRunRollsBack) {
  Fixture f;
  f.LayOutVersion1();
  const Snapshot before = f.Expected(false);
  // Find the install's copy of lib\b.dll and the restore's copy of a.exe in a counted run.
  StepFailingFileOps probe;
  probe.failAt = {};
  f.Install(probe);
  int installCopy = 0;
  for (size_t i = 0; i < probe.log.size() && !installCopy; ++i) {
    if (probe.log[i].find(L" Copy ") != std::wstring::npos &&
        probe.log[i].find(f.installDir + L"\\lib\\b.dll") != std::wstring::npos) {
      installCopy = int(i + 1);
    }
  }
  ASSERT_GT(installCopy, 0);

  f.LayOutVersion1();
  StepFailingFileOps ops;
  // The install's copy of b.dll fails both times, and then every later step fails too: the
  // restore cannot put the files back.
  for (int k = installCopy; k < installCopy + 200; ++k) ops.failAt.push_back(k);
  EXPECT_FALSE(f.Install(ops));
  EXPECT_TRUE(Exists(f.installDir + L"_Backup\\restore.plan"));
  EXPECT_TRUE(f.box.Logged(L"保留备份目录"));

  // The next run rolls the leftover back first, then installs.
  FileOps real;
  EXPECT_TRUE(f.Install(real));
  EXPECT_TRUE(f.box.Logged(L"发现未完成的安装"));
  EXPECT_EQ(TakeSnapshot(f.installDir), f.Expected(true));
  EXPECT_FALSE(Exists(f.installDir + L"_Backup"));
  (void)before;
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
  HANDLE find = ::FindFirstFileW((f.installDir + L"_Backup.*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  ::FindClose(find);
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

TEST(ProductInstaller, MacrosExpand) {
  Sandbox box;
  EXPECT_EQ(ExpandInstallMacros(L"%windrive%\\Tamberk\\Foo", box.folders),
            box.folders.systemDrive + L"\\Tamberk\\Foo");
  EXPECT_EQ(ExpandInstallMacros(L"%WINDIR%x;%SysDir%y", box.folders),
            box.folders.windowsFolder + L"x;" + box.folders.systemFolder + L"y");
}

}  // namespace
}  // namespace wardmill

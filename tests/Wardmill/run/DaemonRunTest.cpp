// One run of the daemon in this process, its steps on a sandbox drive: when the service package
// is applied for a manifest entry, where it is unpacked and where its manifest lies, and what
// the run logs when a step fails. (Steps that create services: DaemonEndToEndTest.)
#include <gtest/gtest.h>

#include "Wardmill/support/DaemonTestSupport.h"
#include "run/CommandLine.h"
#include "run/DaemonRun.h"
#include "util/FileOps.h"
#include "util/FileTree.h"
#include "util/Ini.h"

namespace wardmill {
namespace {

using namespace wardmill_test;

// A service package without the services' own programs (nothing here stops a service).
struct RunFixture {
  Sandbox box;
  FakeExtractor extractor;
  FakeRepository repository;
  FakeServiceHost host;
  std::wstring service = box.folders.ServiceFolder();
  std::wstring package = box.folders.ProgramFolder() + L"ZQEnvUpdate.dat";

  static std::string Manifest(const std::wstring& apps) {
    return Ansi(L"{\"apps\":[" + apps + L"]}");
  }
  static std::wstring Entry(const wchar_t* pid, const wchar_t* version) {
    return std::wstring(L"{\"pid\":\"") + pid + L"\",\"version\":\"" + version +
           L"\",\"path\":\"%WinDrive%\\\\Tamberk\\\\ZQEnvUpdate\",\"main\":\"main.exe\"}";
  }
  void Package(const std::string& manifest, const wchar_t* manifestAt = L"InstallManifest.json") {
    extractor.Register(package, {{manifestAt, manifest},
                                 {L"ZQEnvUpdate\\main.exe", "main v2"},
                                 {L"ZQEnvUpdate\\lib.dll", "lib v2"}});
  }
  bool UpdateServiceFiles(const std::vector<std::wstring>& arguments = {L"daemonInstall=1"}) {
    const CommandLine commandLine(arguments);
    DaemonInstallService run(commandLine,
                             {box.folders, RealFileOps(), extractor, repository, host});
    const bool ok = run.UpdateServiceFiles();
    tempDir = run.TempDir();
    return ok;
  }
  std::vector<std::wstring> SetAside() {
    std::vector<std::wstring> files;
    ListFiles(service + L"_DeleteFiles", files);
    return files;
  }
  std::wstring tempDir;
};

TEST(DaemonRun, ServicePackageIsAppliedUnlessTheRepositoryHasIt) {
  const struct {
    const char* what;
    const wchar_t* serviceLib;  // the double placed as the service folder's KQService.dll
    const wchar_t* registered;  // version recorded for the package, nullptr for none
    bool mainInstalled;
    bool applied;
  } rows[] = {
      {"recorded at this version", L"KQService.dll", L"V1.0.1", true, false},
      {"recorded at a newer version", L"KQService.dll", L"V1.0.2", true, false},
      {"recorded at an older version", L"KQService.dll", L"V1.0.0", true, true},
      {"not recorded", L"KQService.dll", nullptr, true, true},
      {"main program missing", L"KQService.dll", L"V1.0.1", false, true},
      {"service library of version 1.0.0.5", L"KQService_1005.dll", L"V1.0.1", true, true},
      {"no service library", nullptr, L"V1.0.1", true, false},
  };
  for (const auto& row : rows) {
    RunFixture f;
    f.Package(RunFixture::Manifest(RunFixture::Entry(L"ZQEnvUpdate", L"V1.0.1")));
    if (row.serviceLib) PlaceFake(row.serviceLib, f.service + L"KQService.dll");
    if (row.mainInstalled) PutFile(f.service + L"main.exe", "main v1");
    if (row.registered) f.repository.records[L"ZQEnvUpdate"] = {row.registered, L"", L"p=1;"};

    EXPECT_TRUE(f.UpdateServiceFiles()) << row.what;
    EXPECT_EQ(Exists(f.service + L"lib.dll"), row.applied) << row.what;
    EXPECT_EQ(f.repository.installs.size(), row.applied ? 1u : 0u) << row.what;
    if (row.applied) {
      EXPECT_EQ(GetFile(f.service + L"main.exe"), "main v2") << row.what;
      // Recorded at the service folder, with the parameters the repository had.
      EXPECT_EQ(f.repository.records[L"ZQEnvUpdate"].path, f.service) << row.what;
      EXPECT_EQ(f.repository.records[L"ZQEnvUpdate"].params, row.registered ? L"p=1;" : L"")
          << row.what;
      EXPECT_EQ(f.repository.releases, 1) << row.what;  // the new library is loaded next
    }
  }
}

TEST(DaemonRun, ManifestIsReadFromThePackageRootOrItsServiceFolder) {
  for (const wchar_t* at : {L"InstallManifest.json", L"ZQEnvUpdate\\InstallManifest.json"}) {
    RunFixture f;
    f.Package(RunFixture::Manifest(RunFixture::Entry(L"ZQEnvUpdate", L"V1.0.1")), at);
    EXPECT_TRUE(f.UpdateServiceFiles());
    EXPECT_EQ(f.repository.installs, std::vector<std::wstring>{L"ZQEnvUpdate"}) << at;
    EXPECT_EQ(GetFile(f.service + L"lib.dll"), "lib v2") << at;
  }
}

TEST(DaemonRun, TwoEntriesApplyTheWholePackageTwice) {
  RunFixture f;
  f.Package(RunFixture::Manifest(RunFixture::Entry(L"A", L"V1.0.1") + L"," +
                                 RunFixture::Entry(L"B", L"V2.0.0")));
  PutFile(f.service + L"main.exe", "main v1");
  EXPECT_TRUE(f.UpdateServiceFiles());
  EXPECT_EQ(f.repository.installs, (std::vector<std::wstring>{L"A", L"B"}));
  EXPECT_EQ(f.repository.records[L"B"].version, L"V2.0.0");
  // The second application moved the first one's copies aside: the old main program, then
  // both files of the first application.
  EXPECT_EQ(f.SetAside().size(), 3u);
  EXPECT_EQ(GetFile(f.service + L"main.exe"), "main v2");
}

TEST(DaemonRun, UnpacksIntoTheFallbackFolderWhenTheFirstCannotBeMade) {
  RunFixture f;
  f.Package(RunFixture::Manifest(L""));
  PutFile(f.box.folders.FirstUnpackFolder().substr(0, f.box.folders.FirstUnpackFolder().size() - 1),
          "a file in the folder's place");
  EXPECT_TRUE(f.UpdateServiceFiles());
  EXPECT_EQ(f.tempDir, f.box.folders.FallbackUnpackFolder());
  EXPECT_EQ(GetFile(f.tempDir + L"ZQEnvUpdate\\lib.dll"), "lib v2");
}

TEST(DaemonRun, MissingServicePackageIsLoggedAndTheLaterStepsStillRun) {
  RunFixture f;
  const CommandLine commandLine({L"daemonInstall=1"});
  DaemonInstallService run(commandLine,
                           {f.box.folders, RealFileOps(), f.extractor, f.repository, f.host});
  run.DoDaemonInstall();
  const std::vector<std::wstring> expected = {
      L"dat not Found:[ " + f.package + L" ]",
      L"InstallZqEnvUpdate No Need [" + f.service + L"ZQService.exe]",
      L"InstallZqEnvUpdate No Need [" + f.service + L"KQService.dll]",
      L"InstallZQIPCService No Need [" + f.service + L"ZQIPCService.exe]",
  };
  EXPECT_EQ(f.box.lines, expected);
  EXPECT_TRUE(f.extractor.extracted.empty());
}

TEST(DaemonRun, VersionFileSetAsideByAnInterruptedUpdateIsPutBackFirst) {
  // Rows: a run of the product packages only; a run whose service package carries newer
  // important files (their update sets the version file aside again).
  for (const bool daemonInstall : {false, true}) {
    SCOPED_TRACE(daemonInstall ? "daemonInstall=1" : "products only");
    RunFixture f;
    const std::wstring important = f.box.folders.ImportantFolder();
    FileOps().CreateFolder(f.service);
    IniWrite(f.service + L"PreDownload.cfg", L"PreDownload", L"PID", L"77");
    IniWrite(f.service + L"PreDownload.cfg", L"PreDownload", L"PreDownloadVer",
             L"..\\" + f.box.folders.importantName + L"\\[PID]\\ver.ini");
    // An important-files update was cut short: the local version file lies aside, the
    // package's copy in its place.
    PutFile(important + L"\\77\\ver.~tmp", "local version");
    PutFile(important + L"\\77\\ver.ini", "package version");
    PutFile(important + L"\\KqImportVer.ini", "[Update]\r\nVersion=V1.0.1\r\n");
    const std::wstring packageImportant = f.box.folders.importantName + L"\\";
    f.extractor.Register(f.package,
                         {{L"InstallManifest.json",
                           RunFixture::Manifest(RunFixture::Entry(L"ZQEnvUpdate", L"V1.0.1"))},
                          {L"ZQEnvUpdate\\main.exe", "main v2"},
                          {packageImportant + L"KqImportVer.ini", "[Update]\r\nVersion=V1.0.2\r\n"},
                          {packageImportant + L"77\\ver.ini", "package version"}});
    const CommandLine commandLine({daemonInstall ? L"daemonInstall=1" : L""});
    DaemonInstallService run(commandLine,
                             {f.box.folders, RealFileOps(), f.extractor, f.repository, f.host});
    run.Run();
    EXPECT_EQ(GetFile(important + L"\\77\\ver.ini"), "local version");
    EXPECT_FALSE(Exists(important + L"\\77\\ver.~tmp"));
    EXPECT_EQ(IniRead(important + L"\\KqImportVer.ini", L"Update", L"Version", L"").value,
              daemonInstall ? L"V1.0.2" : L"V1.0.1");
  }
}

TEST(DaemonRun, FailedProductInstallIsLoggedAtTheEndOfTheRun) {
  RunFixture f;
  f.extractor.Register(f.box.folders.ProgramFolder() + L"Bad.dat",
                       {{L"InstallManifest.json", R"({"apps":[{"pid":"r","path":"relative"}]})"}});
  const CommandLine commandLine({L""});
  DaemonInstallService run(commandLine,
                           {f.box.folders, RealFileOps(), f.extractor, f.repository, f.host});
  run.Run();
  ASSERT_FALSE(f.box.lines.empty());
  EXPECT_EQ(f.box.lines.back(), L"执行 DoProductInstall 失败,请检查.");
  EXPECT_FALSE(f.box.Logged(L"dat not Found"));  // without "daemonInstall=1" only products
}

}  // namespace
}  // namespace wardmill

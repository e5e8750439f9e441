// Replacing the service folder's files: running programs are moved aside and replaced, the
// machine's settings files stay, a failed copy leaves the old file under its name, and the
// important files arrive with their version file last.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Wardmill/support/DaemonTestSupport.h"
#include "Win/Handle.h"
#include "servicefolder/UpdateFilesMgr.h"
#include "util/FileTree.h"
#include "util/Ini.h"
#include "util/Processes.h"

namespace wardmill {
namespace {

using namespace wardmill_test;

// An unpacked package and an installed service folder side by side in one sandbox. A test fills
// them with Package, Installed and ImportantVersions and then runs Update. The paths are built
// from one another in order of declaration, so srcImportant has to stay below source and box.
struct ServiceFolderFixture {
  Sandbox box;
  std::wstring source = box.Root() + L"unpack";
  std::wstring service = box.folders.ServiceFolder();
  std::wstring important = box.folders.ImportantFolder();
  std::wstring srcImportant = source + L"\\" + box.folders.importantName;
  ServiceFolderFixture() { FileOps().CreateFolder(service); }

  // What lies under ZQEnvUpdate is meant for the root of the service folder, subfolders included;
  // outside.txt lies next to that folder and must not arrive.
  void Package() {
    PutFile(source + L"\\ZQEnvUpdate\\ZQService.exe", "service v2");
    PutFile(source + L"\\ZQEnvUpdate\\KQService.cfg", "package cfg");
    PutFile(source + L"\\ZQEnvUpdate\\ZQService.cfg", "package zq cfg");
    PutFile(source + L"\\ZQEnvUpdate\\plug\\x.dll", "x v2");
    PutFile(source + L"\\outside.txt", "not for the service folder");
  }
  // Only KQService.cfg is installed and ZQService.cfg is not, so one package covers both settings
  // cases: a present file is kept, a missing one is delivered.
  void Installed() {
    PutFile(service + L"ZQService.exe", "service v1");
    PutFile(service + L"KQService.cfg", "machine cfg");
  }
  // Each call uses a new manager, so the replace map is built afresh from what is on disk at that
  // moment. InitDiff comes first because UpdateAll works from its map; a failure there is
  // reported, but the update still runs.
  bool Update(FileOps& files) {
    UpdateFilesMgr mgr(box.folders, files);
    mgr.SetSourceDir(source);
    mgr.SetTargetDir(WithoutTrailingBackslash(service));
    EXPECT_TRUE(mgr.InitDiff());
    return mgr.UpdateAll();
  }
  std::vector<std::wstring> Aside() {
    std::vector<std::wstring> files;
    ListFiles(service + L"_DeleteFiles", files);
    return files;
  }
  // A null version leaves out that side's version file but still makes its folder, so a missing
  // version is tested apart from a missing folder.
  void ImportantVersions(const wchar_t* package, const wchar_t* local) {
    FileOps().CreateFolder(srcImportant);
    FileOps().CreateFolder(important);
    if (package) IniWrite(srcImportant + L"\\KqImportVer.ini", L"Update", L"Version", package);
    if (local) IniWrite(important + L"\\KqImportVer.ini", L"Update", L"Version", local);
  }
};

TEST(ServiceFolder, ReplacesRunningFilesAndKeepsSettings) {
  ServiceFolderFixture f;
  f.Package();
  f.Installed();
  const std::wstring loader = f.service + L"ZQEnvPluginloader.exe";
  PlaceFake(L"fake_holder.exe", loader);
  // The packaged loader has the same bytes as the running one and is still expected to be
  // replaced, which is why two files end up aside.
  PlaceFake(L"fake_holder.exe", f.source + L"\\ZQEnvUpdate\\ZQEnvPluginloader.exe");
  Holder running(loader);
  ASSERT_TRUE(running);

  FileOps real;
  ASSERT_TRUE(f.Update(real));
  EXPECT_EQ(GetFile(f.service + L"ZQService.exe"), "service v2");
  EXPECT_EQ(GetFile(f.service + L"KQService.cfg"), "machine cfg");
  EXPECT_EQ(GetFile(f.service + L"ZQService.cfg"), "package zq cfg");  // was missing
  EXPECT_EQ(GetFile(f.service + L"plug\\x.dll"), "x v2");
  EXPECT_FALSE(Exists(f.service + L"outside.txt"));
  // The replaced copies lie in the aside folder under stamped names, the running one too.
  const auto aside = f.Aside();
  ASSERT_EQ(aside.size(), 2u);
  for (const auto& file : aside) {
    // ".delete" is 7 characters long, so this compares exactly the end of the name.
    EXPECT_EQ(file.substr(file.size() - 7), L".delete");
    EXPECT_TRUE(file.find(L"ZQService.exe.") != std::wstring::npos ||
                file.find(L"ZQEnvPluginloader.exe.") != std::wstring::npos);
  }
  EXPECT_TRUE(f.box.Logged(L"Process " + loader + L" Exist. "));
}

TEST(ServiceFolder, ReplaceMapNamesServiceFiles) {
  ServiceFolderFixture f;
  f.Package();
  f.Installed();
  UpdateFilesMgr mgr(f.box.folders, RealFileOps());
  mgr.SetSourceDir(f.source);
  mgr.SetTargetDir(WithoutTrailingBackslash(f.service));
  ASSERT_TRUE(mgr.InitDiff());
  ASSERT_TRUE(mgr.InitDiff());  // a second build gives the same map
  // Of the four files under ZQEnvUpdate, ZQService.exe, ZQService.cfg and plug\x.dll are in the
  // map. KQService.cfg is left out because the machine already has its own.
  EXPECT_EQ(mgr.ReplaceMap().size(), 3u);
  // The lookup ignores case, as Windows file names do.
  EXPECT_TRUE(mgr.IsInReplaceMap(f.service + L"zqservice.EXE"));
  EXPECT_FALSE(mgr.IsInReplaceMap(f.service + L"KQService.cfg"));
  UpdateFilesMgr missing(f.box.folders, RealFileOps());
  missing.SetSourceDir(f.source + L"-none");
  EXPECT_FALSE(missing.InitDiff());
}

// Runs each update twice: a probe without failures finds the number of the wanted step, then the
// same update is repeated with that step failing. The step numbers carry over only because both
// runs begin with the same files.
TEST(ServiceFolder, FailedCopyOrMovePutsTheOriginalBack) {
  for (const wchar_t* failing : {L"Copy", L"Move"}) {
    ServiceFolderFixture f;
    const std::wstring dest = f.service + L"ZQService.exe";
    // Both texts stop right after "LastError:", since Logged looks for a part of a line and the
    // error number need not be known.
    const std::wstring line =
        std::wstring(failing) == L"Copy"
            ? L"UpdateZQServiceFiles Fail, [ src:" + f.source +
                  L"\\ZQEnvUpdate\\ZQService.exe,dest:" + dest + L" ,LastError:"
            : L"MoveFileToDeletedDir Fail, [ destFile:" + dest + L",sDeletFileDir:" + f.service +
                  L"_DeleteFiles ,LastError:";
    f.Package();
    f.Installed();
    // Find the step of this kind on ZQService.exe (the second Move is the one into the folder).
    StepFailingFileOps probe;
    f.Update(probe);
    int step = 0, moves = 0;
    for (size_t i = 0; i < probe.log.size() && !step; ++i) {
      const auto& line = probe.log[i];
      // A log entry reads "12 Copy <path>", so the blanks around the kind keep it from matching
      // inside a path. Copy is logged with its destination and Move with its source; both name
      // ZQService.exe here.
      if (line.find(L" " + std::wstring(failing) + L" ") == std::wstring::npos ||
          line.find(L"ZQService.exe") == std::wstring::npos) {
        continue;
      }
      // The first Move that names the file is skipped; the count reaches 2 at the one the test
      // wants to fail.
      if (std::wstring(failing) == L"Move" && ++moves < 2) continue;
      // Steps count from 1 and each adds one entry, so entry i belongs to step i + 1.
      step = int(i + 1);
    }
    ASSERT_GT(step, 0);
    // The probe run has already updated the folder. It is put back to the installed state, or the
    // second run would take other steps and the number would point at the wrong one.
    FileOps().DeleteTree(f.service);
    f.Installed();
    FileOps().DeleteTree(f.service + L"_DeleteFiles\\");
    StepFailingFileOps ops;
    ops.failAt = {step};
    EXPECT_FALSE(f.Update(ops)) << failing;
    EXPECT_EQ(GetFile(f.service + L"ZQService.exe"), "service v1") << failing;
    // Nothing may stay aside: the original has to be moved back under its name, not merely copied.
    EXPECT_TRUE(f.Aside().empty()) << failing;
    EXPECT_TRUE(f.box.Logged(line)) << f.box.AllLines();
  }
}

TEST(ServiceFolder, AnExceptionWhileMappingIsLoggedAndEndsTheMap) {
  ServiceFolderFixture f;
  f.Package();
  f.Installed();
  // The file system gives out while the map makes the folder of a new file.
  class BrokenFolders : public FileOps {
   public:
    // Only CreateFolder is broken; the other operations stay real. The fixture makes its own
    // folders with a separate FileOps and is not affected.
    bool CreateFolder(const std::wstring&) override { throw std::runtime_error("disk gone"); }
  } broken;
  UpdateFilesMgr mgr(f.box.folders, broken);
  mgr.SetSourceDir(f.source);
  mgr.SetTargetDir(WithoutTrailingBackslash(f.service));
  EXPECT_FALSE(mgr.InitDiff());
  EXPECT_TRUE(f.box.Logged(L"initMD5DiffFiles Fail, [src:" + f.source +
                           L"\\ZQEnvUpdate\\plug\\x.dll,dest:" + f.service + L"plug\\x.dll]"))
      << f.box.AllLines();
  // The file whose folder could not be made must not be in the map, or a later copy would aim at a
  // folder that does not exist.
  EXPECT_FALSE(mgr.IsInReplaceMap(f.service + L"plug\\x.dll"));
}

TEST(ServiceFolder, HeldImportantFileIsPassedOverAndTheVersionWaitsForIt) {
  ServiceFolderFixture f;
  f.Package();
  PutFile(f.srcImportant + L"\\a.txt", "a v2");
  PutFile(f.srcImportant + L"\\sub\\b.txt", "b v2");
  f.ImportantVersions(L"V1.0.2", L"V1.0.1");
  PutFile(f.important + L"\\a.txt", "a v1");
  // The pre-download version file named by PreDownload.cfg survives the copy.
  IniWrite(f.service + L"PreDownload.cfg", L"PreDownload", L"PID", L"77");
  // With PID 77 the placeholder gives ..\<important folder>\77\ver.ini, the local file written
  // next. The package brings a different file of the same name, so an overwrite would show.
  IniWrite(f.service + L"PreDownload.cfg", L"PreDownload", L"PreDownloadVer",
           L"..\\" + f.box.folders.importantName + L"\\[PID]\\ver.ini");
  PutFile(f.important + L"\\77\\ver.ini", "local version");
  PutFile(f.srcImportant + L"\\77\\ver.ini", "package version");

  // A file that cannot be overwritten is logged and passed over, without failing the service
  // folder's update; nothing says the important files are new.
  HANDLE held = ::CreateFileW((f.important + L"\\a.txt").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  // The file was opened with share mode 0, so every other attempt to open it for writing fails
  // until the handle is closed.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  FileOps real;
  EXPECT_TRUE(f.Update(real));
  ::CloseHandle(held);
  EXPECT_TRUE(f.box.Logged(L"UpdateImportantFiles 拷贝文件失败[" + f.srcImportant + L"\\a.txt]"));
  EXPECT_EQ(GetFile(f.service + L"ZQService.exe"), "service v2");
  // The version stays old while a file is outstanding. Were it raised now, the next update would
  // find nothing newer and a.txt would stay at v1.
  EXPECT_EQ(IniRead(f.important + L"\\KqImportVer.ini", L"Update", L"Version", L"").value,
            L"V1.0.1");
  // One held file does not stop the others from being copied.
  EXPECT_EQ(GetFile(f.important + L"\\sub\\b.txt"), "b v2");
  EXPECT_EQ(GetFile(f.important + L"\\77\\ver.ini"), "local version");

  // With the handle closed the same update runs again: V1.0.2 is still newer than the local
  // V1.0.1, so the important files are copied once more and the version follows.
  EXPECT_TRUE(f.Update(real));
  EXPECT_EQ(IniRead(f.important + L"\\KqImportVer.ini", L"Update", L"Version", L"").value,
            L"V1.0.2");
  EXPECT_EQ(GetFile(f.important + L"\\a.txt"), "a v2");
  EXPECT_EQ(GetFile(f.important + L"\\77\\ver.ini"), "local version");
}

TEST(ServiceFolder, ImportantFilesOnlyWhenNewer) {
  const struct {
    const wchar_t* package;
    const wchar_t* local;
    bool copied;
  } rows[] = {
      {L"V1.0.1", L"V1.0.1", false},  // not newer
      {nullptr, nullptr, false},      // the package's has no version
      {L"V1.0.1", L"garbage", true},  // a local version that does not read
      {L"V1.0.1", nullptr, true},     // none here yet
  };
  for (const auto& row : rows) {
    ServiceFolderFixture f;
    f.Package();
    PutFile(f.srcImportant + L"\\a.txt", "new");
    // The version file exists here but has no Version value; ImportantVersions adds nothing to it
    // when package is null.
    if (!row.package) PutFile(f.srcImportant + L"\\KqImportVer.ini", "[Update]\r\n");
    f.ImportantVersions(row.package, row.local);
    FileOps real;
    // Skipping the important files is no failure, so the result is true in all rows and only a.txt
    // shows the difference.
    EXPECT_TRUE(f.Update(real));
    EXPECT_EQ(Exists(f.important + L"\\a.txt"), row.copied) << (row.local ? row.local : L"-");
  }
}

TEST(ServiceFolder, RunningKeeperProgramIsEndedBeforeTheCopy) {
  ServiceFolderFixture f;
  f.Package();
  f.ImportantVersions(L"V1.0.2", nullptr);
  const std::wstring keeper = f.important + L"\\Tamberkbgup.exe";
  PlaceFake(L"fake_holder.exe", keeper);
  PlaceFake(L"fake_holder.exe", f.srcImportant + L"\\Tamberkbgup.exe");
  Holder running(keeper);
  ASSERT_TRUE(running);
  FileOps real;
  EXPECT_TRUE(f.Update(real));
  // The exit code proves that the update ended the program: Holder itself uses other means only
  // later, in its destructor, after this check.
  EXPECT_EQ(WaitExit(running.get()), kKilledExitCode);
  EXPECT_EQ(IniRead(f.important + L"\\KqImportVer.ini", L"Update", L"Version", L"").value,
            L"V1.0.2");
}

}  // namespace
}  // namespace wardmill

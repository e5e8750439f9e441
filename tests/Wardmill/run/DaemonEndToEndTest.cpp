// The daemon end to end: the real program started with its command line, on this prefix's
// system drive, against Wine's service control manager, with the doubles of the outside
// libraries inside a service package built here. Serialised with the other service tests.
#include <gtest/gtest.h>

#include "Text/Utf.h"
#include "Wardmill/services/ServiceTestSupport.h"
#include "Wardmill/support/DaemonTestSupport.h"
#include "Win/Handle.h"
#include "services/EnsureServices.h"
#include "services/ServiceControl.h"
#include "util/FileTree.h"
#include "util/Ini.h"
#include "util/Processes.h"
#include "zipbuild/PackageArchive.h"

namespace wardmill {
namespace {

using namespace wardmill_test;

// HeldMutexChangesNothing takes this name before it starts the daemon, and the run is cancelled
// only if the daemon uses the very same name.
constexpr wchar_t kMutex[] = L"{0975E5C7-80CE-4D3E-A16B-DA3FA0FAE025}";
// The longest wait for one run; Run ends the process after it, so a hanging daemon fails the test
// instead of blocking the suite.
constexpr DWORD kRunLimitMs = 120000;

// Gives the bytes of a double, not its path, so that the same value can be packed into an archive
// and later compared with the installed file.
std::string Fake(const wchar_t* name) { return GetFile(testing_support::FakesDir() + name); }

// Ends every line, the last included, with CR LF and converts the text with Ansi, as is done for
// the manifests.
std::string Ini(std::initializer_list<std::wstring> lines) {
  std::wstring text;
  for (const auto& l : lines) text += l + L"\r\n";
  return Ansi(text);
}

// The daemon's own folder lies in a sandbox, but the services and the folders it installs into
// belong to the real system drive. Tests therefore share that state, and the fixture clears it
// before and after each one.
class DaemonEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // A run that was cut short never reached TearDown, so its services and files may still be
    // there and would make a fresh machine look deployed.
    Clean();
    // This file lies outside the folders that Clean removes, which is why TearDown deletes it by
    // name.
    PutFile(drive + L"\\Tamberk\\Common\\ZQConfig.ini", "[system]\r\ndebugswitch=1\r\n");
    PutFile(program, GetFile(BinDir() + L"Wardmill.exe"));
    PutFile(prog + L"Version", "[Wardmill]\r\nVer=V1.0.1\r\n");
  }
  void TearDown() override {
    Clean();
    ::DeleteFileW((drive + L"\\Tamberk\\Common\\ZQConfig.ini").c_str());
  }

  // Services, programs and folders the daemon makes on this drive.
  void Clean() {
    // Services and the helper process go before the folders: Windows does not delete the program
    // file of a running process, so the tree removal below would leave files behind.
    RemoveService(kUpdateServiceName, service + L"ZQService.exe");
    RemoveService(kIpcServiceName, service + L"ZQIPCService.exe");
    RemoveService(kMaintServiceName, service + L"KQMaintSvc.exe");
    KillAllProcessByFile(important + L"\\Tamberkbgup.exe");
    for (const std::wstring& f : {service, shared, important + L"\\", maker + L"\\zqservicetemp\\",
                                  maker + L"\\WardmillE2E\\"}) {
      DeleteDirTree(f);
    }
  }

  // The service package: the services' programs, the outside libraries' doubles, the
  // pre-download configuration and the important files.
  void ServicePackage(const std::wstring& version, const std::string& serviceExtra = "") {
    // The version goes into both the manifest and KqImportVer.ini, so a package built with a
    // higher version is newer for the service files and for the important files alike.
    zipbuild::ZipWriter zip;
    // Manifests are ANSI text (code page 936) unless they carry a byte-order mark.
    zip.Add(L"InstallManifest.json",
            Ansi(LR"({"apps":[{"pid":"ZQEnvUpdate","name":"服务包","version":")" + version +
                 LR"(","path":"%WinDrive%\\Tamberk\\ZQEnvUpdate","main":"ZQService.exe"}]})"));
    const std::string svc = Fake(L"fake_service.exe");
    // Bytes appended after the end of an executable's image do not stop Windows from loading it,
    // so the program still runs as a service while its content differs from the earlier package.
    zip.Add(L"ZQEnvUpdate/ZQService.exe", svc + serviceExtra);
    zip.Add(L"ZQEnvUpdate/ZQIPCService.exe", svc);
    zip.Add(L"ZQEnvUpdate/KQMaintSvc.exe", svc);
    zip.Add(L"ZQEnvUpdate/KQService.dll", Fake(L"KQService.dll"));
    zip.Add(L"ZQEnvUpdate/KQAppRepo.dll", Fake(L"KQAppRepo.dll"));
    zip.Add(L"ZQEnvUpdate/KQbgupKeeper.dll", Fake(L"KQbgupKeeper.dll"));
    // The paths are relative to the service folder and [PID] stands for the PID value: with 1001,
    // PreDownloadVer leads to Tamberk重要升级文件\1001\ver.ini, the file packed below.
    zip.Add(L"ZQEnvUpdate/PreDownload.cfg",
            Ini({L"[PreDownload]", L"PID=1001", L"PreDownloadPath=..\\Tamberk重要升级文件\\[PID]",
                 L"PreDownloadVer=..\\Tamberk重要升级文件\\[PID]\\ver.ini"}));
    zip.Add(L"Tamberk重要升级文件/KqImportVer.ini", Ini({L"[Update]", L"Version=" + version}));
    zip.Add(L"Tamberk重要升级文件/Tamberkbgup.exe", Fake(L"fake_holder.exe"));
    zip.Add(L"Tamberk重要升级文件/1001/ver.ini", Ini({L"[INFO]", L"PRODUCTINFO=A=V1.0.0.5"}));
    PutFile(prog + L"ZQEnvUpdate.dat", zip.Finish());
  }

  // A product package installed into "<drive>\Tamberk\WardmillE2E\Product".
  void ProductPackage(const std::wstring& version, const std::string& content,
                      const std::vector<std::wstring>& extraNames = {}) {
    // The content mark goes into app.exe, a.bin and locked.bin, so "v1" and "v2" packages can be
    // told apart on disk; config/user.ini is the same in both.
    zipbuild::ZipWriter zip;
    zip.Add(L"InstallManifest.json",
            Ansi(LR"({"apps":[{"pid":"P100","name":"产品","version":")" + version +
                 LR"(","path":"%WinDrive%\\Tamberk\\WardmillE2E\\Product",)"
                 LR"("main":"app.exe","usercfg":["config\\user.ini"],)"
                 LR"("svc":{"id":"SVC100","bin":"app.exe","eventplan":"180"}}]})"));
    zip.Add(L"app.exe", "app " + content);
    zip.Add(L"data/a.bin", zipbuild::PackageFileBytes(7, 50000) + content);
    zip.Add(L"data/locked.bin", "locked " + content);
    zip.Add(L"config/user.ini", "[user]\r\nfrom=package\r\n");
    // Added after the ordinary files, so a package with a bad name also holds files that could be
    // installed.
    for (const auto& name : extraNames) zip.Add(name, "extra");
    PutFile(prog + L"Product.dat", zip.Finish());
  }

  // Starts the daemon as its callers do and waits for it; its exit code.
  DWORD Run(const std::wstring& arguments) {
    // The program path is quoted because it may contain blanks. CreateProcessW may write into the
    // command line, hence a modifiable string rather than a constant.
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, prog.c_str(), &si, &pi));
    win::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    const std::optional<DWORD> code = WaitExit(process.get(), kRunLimitMs);
    EXPECT_TRUE(code.has_value()) << "the daemon did not end";
    if (!code) ::TerminateProcess(process.get(), 9);
    // A run that timed out gives 9, so a caller's comparison with 0 fails as well.
    return code.value_or(9);
  }
  std::string LogText() { return GetFile(prog + L"Wardmill.log"); }
  // Searches the whole log, so a message left by an earlier run would match too;
  // HostileArchiveChangesNothing deletes the log after each round for that reason.
  bool Logged(const std::wstring& part) { return LogText().find(Ansi(part)) != std::string::npos; }

  // What the daemon installs on the drive (journals of the doubles left out).
  Snapshot Machine() {
    Snapshot all;
    for (const std::wstring& f : {service, shared, important + L"\\", maker + L"\\WardmillE2E\\"}) {
      for (auto& [k, v] : TakeSnapshot(f)) {
        // Keys are full paths, so files with the same relative name in two of the folders do not
        // overwrite each other in the map.
        if (k.find(L".JOURNAL.TXT") == std::wstring::npos) all[f + k] = v;
      }
    }
    return all;
  }
  std::vector<std::string> Journal(const std::wstring& folder, const wchar_t* base) {
    return testing_support::JournalLines(folder, base);
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

  // Members are initialised in the order of declaration: box must precede prog, and drive and
  // maker must precede the folders built from them.
  Sandbox box;
  std::wstring drive = Folders::OfSystem(L"").systemDrive;
  std::wstring maker = drive + L"\\Tamberk";
  std::wstring service = maker + L"\\ZQEnvUpdate\\";
  std::wstring shared = maker + L"\\CommonFiles\\Wardmill\\";
  std::wstring important = maker + L"\\Tamberk重要升级文件";
  std::wstring productDir = maker + L"\\WardmillE2E\\Product";
  std::wstring prog = box.Root() + L"prog\\";
  std::wstring program = prog + L"Wardmill.exe";
};

TEST_F(DaemonEndToEnd, FreshMachineIsDeployedAndTheSameRunChangesNothing) {
  ServicePackage(L"V1.0.1");
  ProductPackage(L"V1.0.0", "v1");
  EXPECT_EQ(Run(L"daemonInstall=1;predownInstall=1"), 0u);
  ASSERT_TRUE(Logged(L"end TDemoInstallProductMgr.DoInstallProducs")) << LogText();

  // Self-deployment and the service folder.
  EXPECT_EQ(GetFile(shared + L"Wardmill.exe"), GetFile(program));
  EXPECT_EQ(IniRead(shared + L"Version", L"Wardmill", L"Ver", L"").value, L"V1.0.1");
  EXPECT_EQ(GetFile(service + L"ZQService.exe"), Fake(L"fake_service.exe"));
  EXPECT_EQ(IniRead(important + L"\\KqImportVer.ini", L"Update", L"Version", L"").value, L"V1.0.1");
  // Services: the update service and the maintenance service run, the IPC service waits.
  EXPECT_EQ(GetServiceState(kUpdateServiceName), SERVICE_RUNNING);
  EXPECT_EQ(GetServiceState(kMaintServiceName), SERVICE_RUNNING);
  EXPECT_EQ(GetServiceState(kIpcServiceName), SERVICE_STOPPED);
  // Pre-download registered.
  EXPECT_TRUE(
      Has(Journal(service, L"KQbgupKeeper"),
          text::WideToUtf8(L"RegisterTamberkbgupIntf|" + important + L"\\Tamberkbgup.exe|1001")));
  EXPECT_EQ(IniRead(service + L"PreDownload.cfg", L"Task", L"predownEnable", L"").value, L"1");
  EXPECT_EQ(IniKeys(important + L"\\ZqUpdate.ini", L"ClientInfo").size(), 1u);
  // The product installed and recorded, its service handed to the service host.
  EXPECT_EQ(GetFile(productDir + L"\\app.exe"), "app v1");
  // The repository double keeps its records in this file in the service folder, so the test can
  // read what was registered without loading the library.
  const std::wstring records = service + L"KQAppRepo.records.ini";
  EXPECT_EQ(IniRead(records, L"P100", L"Version", L"").value, L"V1.0.0");
  // Built from the manifest entry: name, main and the svc fields id, bin and eventplan. The
  // manifest gives no exccmd, so that item is present with an empty value.
  EXPECT_EQ(IniRead(records, L"P100", L"FunParams", L"").value,
            L"Name=产品;main=app.exe;exccmd=;SvcID=SVC100;SvcBin=app.exe;EventPlan=180;");
  EXPECT_EQ(IniRead(records, L"ZQEnvUpdate", L"Version", L"").value, L"V1.0.1") << LogText();
  EXPECT_TRUE(Has(Journal(service, L"KQService"),
                  "AddService|SVC100|SvcBin=app.exe;EventPlan=180;SvcVer=V1.0.0;"));
  EXPECT_FALSE(Exists(prog + L"DaemoInstalltemp"));
  EXPECT_FALSE(Exists(prog + L"ProductTmp"));

  // Taken after the first run, so the second run with the same packages and arguments must leave
  // every file of these folders as it was.
  const Snapshot before = Machine();
  const auto updateJournal = Journal(service, L"ZQService");
  EXPECT_EQ(Run(L"daemonInstall=1;predownInstall=1"), 0u);
  EXPECT_EQ(Machine(), before);
  EXPECT_EQ(Journal(service, L"ZQService"), updateJournal);  // never stopped or restarted
  EXPECT_EQ(GetServiceState(kUpdateServiceName), SERVICE_RUNNING);
  EXPECT_EQ(GetServiceState(kMaintServiceName), SERVICE_RUNNING);
}

TEST_F(DaemonEndToEnd, NewerServicePackageReplacesRunningServices) {
  ServicePackage(L"V1.0.1");
  EXPECT_EQ(Run(L"daemonInstall=1"), 0u);
  ASSERT_EQ(GetServiceState(kUpdateServiceName), SERVICE_RUNNING);

  // Same path, higher version: V1.0.2 against the recorded V1.0.1 makes the daemon apply the
  // package while the services from the first run are still running.
  ServicePackage(L"V1.0.2", "-newer");
  EXPECT_EQ(Run(L"daemonInstall=1"), 0u);
  EXPECT_EQ(GetFile(service + L"ZQService.exe"), Fake(L"fake_service.exe") + "-newer");
  EXPECT_EQ(IniRead(important + L"\\KqImportVer.ini", L"Update", L"Version", L"").value, L"V1.0.2");
  EXPECT_EQ(IniRead(service + L"KQAppRepo.records.ini", L"ZQEnvUpdate", L"Version", L"").value,
            L"V1.0.2");
  // Stopped, replaced, running again (a second start in the journal of the new program).
  const auto lines = Journal(service, L"ZQService");
  EXPECT_TRUE(Has(lines, "stopped"));
  int starts = 0;
  // Compares whole lines, unlike Has, so only the exact entry "start" counts: one from the first
  // run and one after the replacement.
  for (const auto& l : lines) starts += l == "start" ? 1 : 0;
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(GetServiceState(kUpdateServiceName), SERVICE_RUNNING);
  EXPECT_EQ(GetServiceState(kMaintServiceName), SERVICE_RUNNING);
  std::vector<std::wstring> aside;
  // The replaced program is not deleted but moved into _DeleteFiles under a new name; one update
  // leaves one such file.
  ListFiles(service + L"_DeleteFiles", aside, L"ZQService.exe.*.delete");
  EXPECT_EQ(aside.size(), 1u);
}

TEST_F(DaemonEndToEnd, HeldMutexChangesNothing) {
  ServicePackage(L"V1.0.1");
  ProductPackage(L"V1.0.0", "v1");
  const Snapshot before = Machine();
  // Held by the test until the end of its scope, so the mutex exists during the whole run below.
  win::UniqueHandle mutex(::CreateMutexW(nullptr, TRUE, kMutex));
  ASSERT_TRUE(mutex);
  // A cancelled run also exits with 0, so the log line and the unchanged snapshot are what prove
  // that nothing was done.
  EXPECT_EQ(Run(L"daemonInstall=1;predownInstall=1"), 0u);
  EXPECT_TRUE(Logged(L"预部署器已经在运行，本次启动将取消。")) << LogText();
  EXPECT_EQ(Machine(), before);
  EXPECT_FALSE(ServiceExists(kUpdateServiceName));
  EXPECT_FALSE(Exists(productDir));
}

TEST_F(DaemonEndToEnd, HostileArchiveChangesNothing) {
  // A step up, a step up hidden behind a folder (data/../../evil.txt comes to ../evil.txt), an
  // absolute path and a reserved device name.
  for (const wchar_t* name : {L"../evil.txt", L"data/../../evil.txt", L"C:/evil.txt", L"CON"}) {
    ProductPackage(L"V1.0.0", "v1", {name});
    EXPECT_EQ(Run(L""), 0u);
    EXPECT_TRUE(Logged(L"ForgeUnZipFile Fail")) << text::WideToUtf8(name);
    // The package's ordinary files must not be installed either: one bad name rejects the whole
    // package.
    EXPECT_FALSE(Exists(maker + L"\\WardmillE2E")) << text::WideToUtf8(name);
    // One level above ProductTmp is the program folder and two levels above is the sandbox root,
    // so a file that climbed out would show up here.
    EXPECT_FALSE(Exists(prog + L"evil.txt"));
    EXPECT_FALSE(Exists(box.Root() + L"evil.txt"));
    EXPECT_FALSE(Exists(prog + L"ProductTmp"));
    ::DeleteFileW((prog + L"Wardmill.log").c_str());
  }
}

TEST_F(DaemonEndToEnd, ProductFailureMidInstallLeavesTheOldVersionWhole) {
  // Without the repository library every run installs; the first installs version 1.
  ProductPackage(L"V1.0.0", "v1");
  EXPECT_EQ(Run(L""), 0u);
  // The reference for the failed update: the comparison below covers the whole product folder, so
  // a half-replaced set of files would be noticed.
  const Snapshot v1 = TakeSnapshot(productDir);
  ASSERT_EQ(GetFile(productDir + L"\\data\\locked.bin"), "locked v1");

  ProductPackage(L"V2.0.0", "v2");
  {
    // Another program holds one of the files: it can be neither overwritten nor moved.
    const std::wstring holder = box.Root() + L"holder\\fake_holder.exe";
    PlaceFake(L"fake_holder.exe", holder);
    // The holder is a separate process that keeps the file open until this scope ends, which makes
    // the update fail at locked.bin while the other files could be replaced.
    Holder held(holder, productDir + L"\\data\\locked.bin");
    ASSERT_TRUE(held);
    // A failed product install does not change the exit code; the failure is visible in the log.
    EXPECT_EQ(Run(L""), 0u);
    EXPECT_TRUE(Logged(L"安装产品[name:产品,pid:P100] 失败")) << LogText();
  }
  EXPECT_EQ(TakeSnapshot(productDir), v1);  // read once the holder let go
  // The same V2.0.0 package is still in place, so a plain repeat of the run completes the update
  // once the file is free.
  EXPECT_EQ(Run(L""), 0u);
  EXPECT_EQ(GetFile(productDir + L"\\data\\locked.bin"), "locked v2");
  // Without "daemonInstall=1" only products are installed.
  EXPECT_FALSE(Exists(service));
  EXPECT_FALSE(ServiceExists(kUpdateServiceName));
  EXPECT_EQ(GetFile(productDir + L"\\app.exe"), "app v2");
  EXPECT_EQ(GetFile(productDir + L"\\config\\user.ini"), "[user]\r\nfrom=package\r\n");
}

}  // namespace
}  // namespace wardmill

/*
 * Carries out one daemon pass as a fixed sequence in which later steps build on earlier ones. The
 * install part unpacks the service package, reads its manifest and, for an entry that is due,
 * works out the replacement list, stops what uses those files, replaces them and records the
 * version. Unpack leaves its folder in tempDir_, which the update reads and DoDaemonInstall
 * deletes once both services are installed. The product packages come last, even when the service
 * update failed.
 */
#include "run/DaemonRun.h"

#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "binders/OutsidePorts.h"
#include "predownload/KeeperBinder.h"
#include "predownload/PreDownload.h"
#include "product/ProductInstaller.h"
#include "run/SelfDeploy.h"
#include "services/EnsureServices.h"
#include "services/ServiceControl.h"
#include "util/DaemonLog.h"
#include "util/FileOps.h"
#include "util/Processes.h"
#include "util/Version.h"
#include "zip/Unzip.h"

namespace wardmill {
namespace {

// The service-host library of this file version must be replaced whatever the repository says.
constexpr wchar_t kForcedServiceLibVersion[] = L"V1.0.0.5";

}  // namespace

// files_ is built from the member deps_, as the parameter has been moved from by then; this relies
// on deps_ being declared before files_.
DaemonInstallService::DaemonInstallService(const CommandLine& commandLine, RunDeps deps)
    : commandLine_(commandLine), deps_(std::move(deps)), files_(deps_.folders, deps_.files) {}

// Defined here because the header only declares KeeperBinder, and unique_ptr needs the complete
// type to delete it.
DaemonInstallService::~DaemonInstallService() = default;

KeeperBinder& DaemonInstallService::Keeper() {
  if (!keeper_) {
    keeper_ = std::make_unique<KeeperBinder>(deps_.folders.ServiceFolder() + L"KQbgupKeeper.dll");
  }
  return *keeper_;
}

void DaemonInstallService::Run() {
  // Must precede the install: UpdateImportantFiles deletes an existing ".~tmp" before it sets the
  // present version file aside, so the one saved by an interrupted run would be lost.
  files_.PutBackLeftoverVersionFile();
  DoDaemonInstall();
  const ProductDeps product{deps_.folders, deps_.files, deps_.extractor, deps_.repository,
                            deps_.serviceHost};
  if (!DoProductInstall(product)) Log(L"执行 DoProductInstall 失败,请检查.");
}

void DaemonInstallService::DoDaemonInstall() {
  if (!commandLine_.DaemonInstall()) return;
  const Folders& folders = deps_.folders;
  SelfDeploy(folders, deps_.files);

  const std::wstring package = folders.ProgramFolder() + L"ZQEnvUpdate.dat";
  if (win::FileExists(package)) {
    if (!UpdateServiceFiles()) Log(L"UpdateServiceFiles Faile :[]");
  } else {
    Log(Fmt(L"dat not Found:[ %s ]", {package}));
  }
  // The keeper is passed as a callback, so its object is made only when asked for, and then after
  // the service folder has been updated.
  WriteZqServiceCfg(folders, {commandLine_.PredownInstall(), commandLine_.PredownloadRunAtOnce()},
                    [this]() -> KeeperBinder& { return Keeper(); });

  const bool updateService = InstallZqEnvUpdate(folders, deps_.serviceHost);
  const bool ipcService = updateService && InstallZQIPCService(folders);
  if (updateService && ipcService && !tempDir_.empty() && win::FolderExists(tempDir_)) {
    deps_.files.DeleteTree(tempDir_);
  }
}

bool DaemonInstallService::Unpack() {
  const Folders& folders = deps_.folders;
  std::wstring folder = folders.FirstUnpackFolder();
  ForceDirs(folder);
  if (!win::FolderExists(folder)) {
    folder = folders.FallbackUnpackFolder();
    ForceDirs(folder);
  }
  if (win::FolderExists(folder)) {
    deps_.files.DeleteTree(folder);
    deps_.files.CreateFolder(folder);
  }
  const std::wstring package = folders.ProgramFolder() + L"ZQEnvUpdate.dat";
  const UnzipResult unzip = ForgeUnZipFile(deps_.extractor, package, folder, L"*.*");
  if (!unzip.ok) {
    Log(Fmt(L"ForgeUnZipFile Fail [src:%s,Des:%s,Err:%s]", {package, folder, unzip.error}));
  }
  // Set even when unpacking failed, so that DoDaemonInstall can still remove the folder.
  tempDir_ = folder;
  return unzip.ok;
}

bool DaemonInstallService::UpdateServiceFiles() {
  if (!Unpack()) return true;
  const Folders& folders = deps_.folders;
  const std::wstring serviceFolder = folders.ServiceFolder();
  files_.SetSourceDir(WithoutTrailingBackslash(tempDir_));
  files_.SetTargetDir(WithoutTrailingBackslash(serviceFolder));

  std::wstring manifestPath = tempDir_ + L"InstallManifest.json";
  if (!win::FileExists(manifestPath))
    manifestPath = tempDir_ + L"ZQEnvUpdate\\InstallManifest.json";
  const ManifestLoad load = LoadJsonDemonInstall(manifestPath);
  if (!load.ok) return true;

  bool result = true;
  const auto apps = load.manifest->Apps();
  for (int i = 0; i < apps->Count(); ++i) {
    const auto entry = apps->Package(i);
    const auto mainPath = CombinePath(serviceFolder, entry->Main());
    const std::wstring pid = entry->Pid();
    std::wstring version, appPath, funcParams;
    const bool registered = deps_.repository.QueryAppRepo(pid, version, appPath, funcParams) == 0;
    const bool forced =
        UpperText(FileVersionText(serviceFolder + L"KQService.dll")) == kForcedServiceLibVersion;
    // An entry is skipped only when all of this holds: recorded 1.2 against a package of 1.2 is
    // still installed again if the main file is missing.
    if (registered && mainPath && win::FileExists(*mainPath) && !forced &&
        !IsNewer(version, entry->Version())) {
      continue;
    }
    // The order matters: StopAllServices asks IsInReplaceMap, which answers from the list InitDiff
    // builds, and UpdateAll needs the files released.
    files_.InitDiff();
    StopAllServices();
    result = files_.UpdateAll();
    if (!result) {
      Log(L"stopAllServices False [  ]");
      continue;
    }
    // The repository library may just have been replaced: load the new one.
    deps_.repository.Release();
    // Reached only after a successful update, so a failed one stays unrecorded and is tried again
    // on the next run.
    deps_.repository.InstallAppToRepo(pid, entry->Version(), serviceFolder, funcParams);
  }
  return result;
}

void DaemonInstallService::StopAllServices() {
  const std::wstring folder = deps_.folders.ServiceFolder();
  if (files_.IsInReplaceMap(folder + L"ZQIPCService.exe")) {
    StopServies(kIpcServiceName, kStopWaitLimitMs);
  }
  if (files_.IsInReplaceMap(folder + L"ZQService.exe")) {
    StopServies(kUpdateServiceName, kStopWaitLimitMs);
  }
  if (files_.IsInReplaceMap(folder + L"KQService.dll")) {
    StopServies(kMaintServiceName, kStopWaitLimitMs);
  }
  const std::wstring loader = folder + L"ZQEnvPluginloader.exe";
  if (files_.IsInReplaceMap(loader)) {
    Log(L" Need update ZQEnvPluginloader.exe ");
    const KillResult killed = KillAllProcessByFile(loader);
    if (!killed.ok) Log(killed.error);
  } else {
    Log(L"No Need update ZQEnvPluginloader.exe ");
  }
}

}  // namespace wardmill

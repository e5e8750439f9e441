#pragma once
// One pass of the daemon: first the repair of what an interrupted run left (the pre-download
// version file an important-files update set aside), then the install steps (only with
// "daemonInstall=1": self-deployment, the service folder, the pre-download registration, the
// services) and then, on every run, the product packages beside the program.
#include <memory>
#include <string>

#include "run/CommandLine.h"
#include "servicefolder/UpdateFilesMgr.h"
#include "util/Folders.h"

namespace wardmill {

class AppRepository;
class Extractor;
class FileOps;
class KeeperBinder;
class ServiceHost;

struct RunDeps {
  Folders folders;
  FileOps& files;
  Extractor& extractor;
  AppRepository& repository;
  ServiceHost& serviceHost;
};

class DaemonInstallService {
 public:
  DaemonInstallService(const CommandLine& commandLine, RunDeps deps);
  ~DaemonInstallService();

  void Run();
  void DoDaemonInstall();
  // Unpacks "ZQEnvUpdate.dat" and applies it to the service folder for every manifest entry
  // that the repository does not already record at that version.
  bool UpdateServiceFiles();
  const std::wstring& TempDir() const { return tempDir_; }

 private:
  bool Unpack();
  void StopAllServices();
  KeeperBinder& Keeper();

  const CommandLine& commandLine_;
  RunDeps deps_;
  UpdateFilesMgr files_;
  std::wstring tempDir_;
  std::unique_ptr<KeeperBinder> keeper_;
};

}  // namespace wardmill

// The run's service steps against the service manager, on a sandbox drive: the IPC service is
// ensured only after the update service was, and only then does the unpacked service package
// go. Serialised with the other service tests.
#include <gtest/gtest.h>

#include <optional>

#include "Wardmill/services/ServiceTestSupport.h"
#include "Wardmill/support/DaemonTestSupport.h"
#include "run/CommandLine.h"
#include "run/DaemonRun.h"
#include "services/EnsureServices.h"
#include "services/ServiceControl.h"

namespace wardmill {
namespace {

using namespace wardmill_test;

TEST(DaemonServiceSteps, FailedUpdateServiceSkipsTheIpcServiceAndKeepsTheUnpackedPackage) {
  for (const bool updateServiceFails : {true, false}) {
    Sandbox box;
    FakeExtractor extractor;
    FakeRepository repository;
    FakeServiceHost host;
    const std::wstring service = box.folders.ServiceFolder();
    // An update service program that never answers the service manager cannot be started.
    std::optional<TestService> update;
    if (updateServiceFails)
      update.emplace(kUpdateServiceName, service + L"ZQService.exe", "noservice");
    TestService ipc(kIpcServiceName, service + L"ZQIPCService.exe", "normal");
    extractor.Register(box.folders.ProgramFolder() + L"ZQEnvUpdate.dat",
                       {{L"InstallManifest.json", "{\"apps\":[]}"}});

    const CommandLine commandLine({L"daemonInstall=1"});
    DaemonInstallService run(commandLine,
                             {box.folders, RealFileOps(), extractor, repository, host});
    run.DoDaemonInstall();
    EXPECT_EQ(box.Logged(L"InstallZqEnvUpdate Fail [SvrName:ZQUpdateService,Path:" + service +
                         L"ZQService.exe,Err:]"),
              updateServiceFails)
        << box.AllLines();
    EXPECT_EQ(ServiceExists(kIpcServiceName), !updateServiceFails);
    ASSERT_FALSE(run.TempDir().empty());
    EXPECT_EQ(Exists(run.TempDir()), updateServiceFails);
  }
}

}  // namespace
}  // namespace wardmill

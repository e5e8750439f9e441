// The service routines against Wine's real service control manager, with the fake service
// program in its modes. Serialised with every other service test (one manager per prefix).
#include <gtest/gtest.h>

#include <vector>

#include "ServiceTestSupport.h"
#include "Text/Utf.h"
#include "Wardmill/support/DaemonTestSupport.h"
#include "services/EnsureServices.h"
#include "services/ServiceControl.h"

namespace wardmill {
namespace {

using namespace wardmill_test;

// The buffer starts zeroed, so a missing key or value, or a text too long for 256 characters,
// should not be mistaken for a match: the tests compare with a text that is not empty.
std::wstring RegistryDescription(const std::wstring& name) {
  wchar_t value[256] = {};
  DWORD size = sizeof value;
  const std::wstring key = L"SYSTEM\\CurrentControlSet\\Services\\" + name;
  ::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"Description", RRF_RT_REG_SZ, nullptr, value,
                 &size);
  return value;
}

// The program path the service manager holds for the service.
std::wstring BinaryPath(const std::wstring& name) {
  // Asks for no more rights than connecting and reading the configuration. If the service cannot
  // be opened or queried, the path stays empty and the comparison in the test fails.
  SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = ::OpenServiceW(manager, name.c_str(), SERVICE_QUERY_CONFIG);
  // The structure and the strings it points to share this buffer, so the path has to be copied
  // into the string before the buffer goes.
  std::vector<unsigned char> buffer(8192);
  DWORD needed = 0;
  std::wstring path;
  if (service &&
      ::QueryServiceConfigW(service, reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data()),
                            DWORD(buffer.size()), &needed)) {
    path = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data())->lpBinaryPathName;
  }
  if (service) ::CloseServiceHandle(service);
  ::CloseServiceHandle(manager);
  return path;
}

TEST(ServiceControl, AutomaticServiceIsCreatedStartedAndKeptRunning) {
  Sandbox box;
  // A folder with a blank: the program path is quoted for the service manager.
  TestService svc(L"WardmillTestAuto", box.Root() + L"svc dir\\auto.exe", "normal");
  // An automatic service is both created and started by the one call; the state is checked right
  // afterwards without a wait.
  ASSERT_TRUE(
      EnsureService(svc.name(), svc.program(), SERVICE_AUTO_START, L"测试服务", L"测试服务的描述"));
  EXPECT_EQ(GetServiceState(svc.name()), SERVICE_RUNNING);
  EXPECT_EQ(BinaryPath(svc.name()), L"\"" + svc.program() + L"\"");
  EXPECT_EQ(RegistryDescription(svc.name()), L"测试服务的描述");
  EXPECT_TRUE(StartWinService(svc.name()));  // already running counts as started

  EXPECT_TRUE(StopServies(svc.name(), kStopWaitLimitMs));
  EXPECT_EQ(GetServiceState(svc.name()), SERVICE_STOPPED);
  EXPECT_TRUE(StopServies(svc.name(), kStopWaitLimitMs));  // not running: left alone
  // The service exists by now but is stopped, so this call takes the other way through
  // EnsureService and has to start it again.
  EXPECT_TRUE(EnsureService(svc.name(), svc.program(), SERVICE_AUTO_START, L"x", L"x"));
  EXPECT_TRUE(IsServiceRunning(svc.name()));
  const std::string journal = svc.Journal();
  EXPECT_NE(journal.find("stopped"), std::string::npos);
  // The first and the last "\nstart" lie at different places only if the journal holds at least
  // two of them.
  EXPECT_NE(journal.rfind("\nstart"), journal.find("\nstart"));  // started twice
}

TEST(ServiceControl, DemandServiceIsCreatedButNotStarted) {
  Sandbox box;
  TestService svc(L"WardmillTestDemand", box.Root() + L"svc\\demand.exe", "normal");
  ASSERT_TRUE(EnsureService(svc.name(), svc.program(), SERVICE_DEMAND_START, L"d", L"d"));
  EXPECT_EQ(GetServiceState(svc.name()), SERVICE_STOPPED);
  // The second call finds the service in place and must leave it stopped as well.
  EXPECT_TRUE(EnsureService(svc.name(), svc.program(), SERVICE_DEMAND_START, L"d", L"d"));
  EXPECT_EQ(GetServiceState(svc.name()), SERVICE_STOPPED);
  // The program begins its journal with a "run|" line as soon as it runs, so an empty journal
  // shows that it was not launched at all.
  EXPECT_EQ(svc.Journal(), "");
}

TEST(ServiceControl, StopWaitsForSlowServicesAndGivesUpOnStuckOnes) {
  Sandbox box;
  TestService slow(L"WardmillTestSlow", box.Root() + L"svc\\slow.exe", "slowstop");
  TestService stuck(L"WardmillTestStuck", box.Root() + L"svc\\stuck.exe", "neverstop");
  // (Display names must differ between services, as on Windows.)
  ASSERT_TRUE(EnsureService(slow.name(), slow.program(), SERVICE_AUTO_START, L"slow", L"s"));
  ASSERT_TRUE(EnsureService(stuck.name(), stuck.program(), SERVICE_AUTO_START, L"stuck", L"s"));
  // The slow service passes through a pending state first; the call may return only when it has
  // really stopped, as the next line checks at once.
  EXPECT_TRUE(StopWinService(slow.name()));
  EXPECT_EQ(GetServiceState(slow.name()), SERVICE_STOPPED);
  // The limit of 1500 ms bounds the wait. The service has taken the stop request but does not
  // finish it, so it is still pending afterwards and the result is false.
  EXPECT_FALSE(StopServies(stuck.name(), 1500));
  EXPECT_EQ(GetServiceState(stuck.name()), SERVICE_STOP_PENDING);
  EXPECT_TRUE(box.Logged(L"StopServies [WardmillTestStuck] Fail."));
}

TEST(ServiceControl, ProgramThatIsNoServiceFailsTheEnsureStep) {
  Sandbox box;
  TestService svc(L"WardmillTestNone", box.Root() + L"svc\\none.exe", "noservice");
  EXPECT_FALSE(EnsureService(svc.name(), svc.program(), SERVICE_AUTO_START, L"n", L"n"));
  EXPECT_TRUE(box.Logged(L"InstallZqEnvUpdate Fail [SvrName:WardmillTestNone,Path:" +
                         svc.program() + L",Err:]"));
  // The journal shows that the program was launched, so the step failed because it did not answer
  // the service manager and not because the file was missing.
  EXPECT_NE(svc.Journal().find("run|noservice"), std::string::npos);
}

TEST(ServiceControl, MissingServicesAndPrograms) {
  Sandbox box;
  EXPECT_EQ(GetServiceState(L"WardmillNoSuchService"), kServiceUnavailable);
  EXPECT_FALSE(ServiceExists(L"WardmillNoSuchService"));
  EXPECT_TRUE(StopServies(L"WardmillNoSuchService", 1000));
  // Compares the complete list of lines: a service that does not exist counts as stopped and
  // leaves just this line, with no "Fail" after it.
  EXPECT_EQ(box.lines, (std::vector<std::wstring>{L"StopServies [WardmillNoSuchService]."}));
  // An empty program path is refused, so no service is left behind that would need removal.
  EXPECT_FALSE(CreateWinService(L"WardmillNoProgram", L"", L"x", SERVICE_DEMAND_START, L"x"));

  // No service programs in the service folder: nothing to ensure, and both steps succeed.
  FakeServiceHost host;
  // The folder holds a DLL but neither ZQService.exe nor ZQIPCService.exe, and the missing
  // programs alone decide that there is nothing to do.
  PutFile(box.folders.ServiceFolder() + L"KQService.dll", "not loaded here");
  EXPECT_TRUE(InstallZqEnvUpdate(box.folders, host));
  EXPECT_TRUE(InstallZQIPCService(box.folders));
  EXPECT_TRUE(box.Logged(L"InstallZqEnvUpdate No Need [" + box.folders.ServiceFolder() +
                         L"ZQService.exe]"));
  EXPECT_TRUE(box.Logged(L"InstallZQIPCService No Need"));
}

}  // namespace
}  // namespace wardmill

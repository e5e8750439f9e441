/*
 * Brings the maker's services to their wanted state from what the service manager reports at the
 * time of the call, so a repeated call finds the service and creates nothing. A missing service is
 * created, one meant to run is started, and an existing one keeps its configuration. Whether
 * InstallZqEnvUpdate and InstallZQIPCService have work depends on the files present in the service
 * folder. Failures are logged and not retried.
 */
#include "services/EnsureServices.h"

#include "Win/FileSystem.h"
#include "binders/OutsidePorts.h"
#include "services/ServiceControl.h"
#include "util/DaemonLog.h"
#include "util/Folders.h"

namespace wardmill {

bool EnsureService(const std::wstring& name, const std::wstring& program, DWORD startType,
                   const std::wstring& displayName, const std::wstring& description) {
  bool ok;
  if (ServiceExists(name)) {
    // An on-demand service is finished as soon as it exists: the first term is true, and neither
    // the state query nor the start is reached.
    ok = startType != SERVICE_AUTO_START || IsServiceRunning(name) || StartWinService(name);
  } else {
    ok = CreateWinService(name, program, displayName, startType, description) &&
         (startType != SERVICE_AUTO_START || StartWinService(name));
  }
  if (!ok) Log(Fmt(L"InstallZqEnvUpdate Fail [SvrName:%s,Path:%s,Err:%s]", {name, program, L""}));
  return ok;
}

bool InstallZqEnvUpdate(const Folders& folders, ServiceHost& host) {
  const std::wstring program = folders.ServiceFolder() + L"ZQService.exe";
  bool result = true;
  if (win::FileExists(program)) {
    result = EnsureService(kUpdateServiceName, program, SERVICE_AUTO_START, L"Tamberk软件升级服务",
                           L"Tamberk软件升级服务");
  } else {
    Log(Fmt(L"InstallZqEnvUpdate No Need [%s]", {program}));
  }
  const std::wstring library = folders.ServiceFolder() + L"KQService.dll";
  if (win::FileExists(library)) {
    InstallKQService(folders, host);
  } else {
    Log(Fmt(L"InstallZqEnvUpdate No Need [%s]", {library}));
  }
  // Speaks for ZQUpdateService alone: true when its program is absent, and a failed
  // InstallKQService shows only in its own log line.
  return result;
}

bool InstallKQService(const Folders& folders, ServiceHost& host) {
  bool ok;
  if (ServiceExists(kMaintServiceName)) {
    ok = IsServiceRunning(kMaintServiceName) || StartWinService(kMaintServiceName);
  } else {
    ok = host.InstallService(folders.ServiceFolder(), folders.ServiceFolder() + L"KQService.dll",
                             L"") &&
         StartWinService(kMaintServiceName);
  }
  if (!ok) Log(Fmt(L"InstallKQService Fail [SvrName:%s]", {kMaintServiceName}));
  return ok;
}

bool InstallZQIPCService(const Folders& folders) {
  const std::wstring program = folders.ServiceFolder() + L"ZQIPCService.exe";
  if (!win::FileExists(program)) {
    Log(Fmt(L"InstallZQIPCService No Need [%s]", {program}));
    return true;
  }
  return EnsureService(kIpcServiceName, program, SERVICE_DEMAND_START, L"Tamberk进程间通信服务",
                       L"Tamberk进程间通信服务");
}

bool StopServies(const std::wstring& name, DWORD limitMs) {
  Log(Fmt(L"StopServies [%s].", {name}));
  bool result = true;
  // StopWinService fails for a service that is already stopped, so the state is asked first. The
  // codes 11 to 13 of GetServiceState also pass here as success.
  if (GetServiceState(name) == SERVICE_RUNNING) {
    Log(Fmt(L"  StopServies [%s] stop begin.", {name}));
    result = StopWinService(name, limitMs);
    Log(Fmt(L"  StopServies [%s] stop end.", {name}));
  }
  if (!result) Log(Fmt(L"StopServies [%s] Fail.", {name}));
  return result;
}

}  // namespace wardmill

/*
 * Wraps the service manager calls: each routine opens the manager, then the service, then asks or
 * changes one thing, and reports failure through its return value. The rights asked for differ, so
 * an account may read a state with GetServiceState and yet get false from IsServiceRunning, which
 * opens with full access. Handles close themselves on every return path, the service before the
 * manager, since it is declared later.
 */
#include "services/ServiceControl.h"

#include "Win/Handle.h"
#include "Win/MessagePump.h"
#include "util/Processes.h"

namespace wardmill {
namespace {

struct ServiceHandleTraits {
  using Type = SC_HANDLE;
  static SC_HANDLE Invalid() { return nullptr; }
  static void Close(SC_HANDLE h) { ::CloseServiceHandle(h); }
};
using UniqueService = win::UniqueResource<ServiceHandleTraits>;

// The stop wait reads the status this often, so a quick stop costs little.
constexpr DWORD kStopPollMs = 100;

UniqueService OpenManager(DWORD access) {
  return UniqueService(::OpenSCManagerW(nullptr, SERVICES_ACTIVE_DATABASEW, access));
}

// The daemon has no message loop: a WM_QUIT means nothing to it.
void PumpMessages() { win::PumpPendingMessages(); }

}  // namespace

int GetServiceState(const std::wstring& name) {
  UniqueService manager = OpenManager(SC_MANAGER_CONNECT);
  if (!manager) return kScmUnavailable;
  UniqueService service(::OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
  if (!service) return kServiceUnavailable;
  SERVICE_STATUS status{};
  if (!::QueryServiceStatus(service.get(), &status)) return kStatusUnreadable;
  return int(status.dwCurrentState);
}

bool IsServiceRunning(const std::wstring& name) {
  UniqueService manager = OpenManager(SC_MANAGER_ALL_ACCESS);
  if (!manager) return false;
  UniqueService service(::OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
  SERVICE_STATUS status{};
  return service && ::QueryServiceStatus(service.get(), &status) &&
         status.dwCurrentState == SERVICE_RUNNING;
}

bool StartWinService(const std::wstring& name) {
  EnableDebugPrivilege();
  UniqueService manager = OpenManager(SC_MANAGER_ALL_ACCESS);
  if (!manager) return false;
  UniqueService service(::OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
  if (!service) return false;
  // The manager answers before the service has finished starting, so true means the start was
  // accepted; the state may still be start pending.
  return ::StartServiceW(service.get(), 0, nullptr) ||
         ::GetLastError() == ERROR_SERVICE_ALREADY_RUNNING;
}

bool StopWinService(const std::wstring& name, DWORD limitMs) {
  UniqueService manager = OpenManager(SC_MANAGER_ALL_ACCESS);
  if (!manager) return false;
  UniqueService service(::OpenServiceW(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
  if (!service) return false;
  SERVICE_STATUS status{};
  // Fails at once for a service that is already stopped or takes no stop control; the wait below
  // begins only after an accepted stop.
  if (!::ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) return false;
  const ULONGLONG deadline = ::GetTickCount64() + limitMs;
  DWORD last = status.dwCurrentState;
  for (;;) {
    ::Sleep(kStopPollMs);
    // A failed query keeps the state read before it, so a service last seen stop pending is
    // reported as not stopped.
    if (!::QueryServiceStatus(service.get(), &status)) break;
    last = status.dwCurrentState;
    PumpMessages();
    // Any state but stop pending ends the wait. The limit is tested after the sleep and the query,
    // so even a limit of 0 gives one reading after 100 ms; with 30000 there are at most about 300.
    if (last != SERVICE_STOP_PENDING || ::GetTickCount64() >= deadline) break;
  }
  return last == SERVICE_STOPPED;
}

bool ServiceExists(const std::wstring& name) {
  UniqueService manager = OpenManager(SC_MANAGER_CONNECT);
  if (!manager) return false;
  UniqueService service(::OpenServiceW(manager.get(), name.c_str(), STANDARD_RIGHTS_REQUIRED));
  return bool(service);
}

bool CreateWinService(const std::wstring& name, const std::wstring& program,
                      const std::wstring& displayName, DWORD startType,
                      const std::wstring& description) {
  if (program.empty()) return false;
  EnableDebugPrivilege();
  UniqueService manager = OpenManager(SC_MANAGER_CREATE_SERVICE);
  if (!manager) return false;
  // A path with a blank must be quoted: unquoted, the manager would try to start the program
  // named by its first part ("C:\Program.exe" for "C:\Program Files\...").
  const std::wstring binary = program.find(L' ') != std::wstring::npos && program.front() != L'"'
                                  ? L"\"" + program + L"\""
                                  : program;
  UniqueService service(::CreateServiceW(
      manager.get(), name.c_str(), displayName.c_str(), SERVICE_ALL_ACCESS,
      SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS, startType, SERVICE_ERROR_NORMAL,
      binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  if (!service) return false;
  win::UniqueRegKey key;
  const std::wstring path = L"SYSTEM\\CurrentControlSet\\Services\\" + name;
  // The service already exists here, so the description is an extra: when the key cannot be opened
  // the result stays true. The size is in bytes with the ending null, for example 4 characters
  // give (4 + 1) * 2 = 10.
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, key.put()) ==
      ERROR_SUCCESS) {
    ::RegSetValueExW(key.get(), L"Description", 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(description.c_str()),
                     DWORD((description.size() + 1) * sizeof(wchar_t)));
  }
  return true;
}

}  // namespace wardmill

// Run once before the service tests of a test run: a fresh Wine prefix refuses to start
// services for about a minute after it was made. This program creates a probe service from
// the fake service program and tries to start it until the manager accepts (bounded), then
// removes it. Exit code 0 when services can be started.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr wchar_t kProbe[] = L"WardmillScmProbe";
// A fresh prefix takes about a minute; give it twice that before calling it broken.
constexpr ULONGLONG kLimitMs = 150000;
constexpr DWORD kPollMs = 500;

// The fakes folder in the bin folder ("<build>\bin\fakes\").
std::wstring FakesFolder() {
  wchar_t path[MAX_PATH * 2] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L'\\') + 1) + L"fakes\\";
}

void Remove(SC_HANDLE manager) {
  SC_HANDLE service = ::OpenServiceW(manager, kProbe, SERVICE_ALL_ACCESS);
  if (!service) return;
  SERVICE_STATUS status{};
  ::ControlService(service, SERVICE_CONTROL_STOP, &status);
  for (int i = 0;
       i < 50 && ::QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED;
       ++i) {
    ::Sleep(100);
  }
  ::DeleteService(service);
  ::CloseServiceHandle(service);
}

}  // namespace

int wmain() {
  const std::wstring program = FakesFolder() + L"fake_service.exe";
  const ULONGLONG deadline = ::GetTickCount64() + kLimitMs;
  int attempts = 0;
  for (;;) {
    ++attempts;
    SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager) {
      Remove(manager);
      SC_HANDLE service =
          ::CreateServiceW(manager, kProbe, kProbe, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, program.c_str(), nullptr,
                           nullptr, nullptr, nullptr, nullptr);
      const bool started = service && ::StartServiceW(service, 0, nullptr);
      if (service) ::CloseServiceHandle(service);
      Remove(manager);
      ::CloseServiceHandle(manager);
      if (started) {
        std::printf("service manager ready after %d attempt(s)\n", attempts);
        return 0;
      }
    }
    if (::GetTickCount64() >= deadline) break;
    ::Sleep(kPollMs);
  }
  std::printf("service manager refused starts for %llu ms\n", kLimitMs);
  return 1;
}

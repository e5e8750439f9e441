/*
 * Sets up and clears away the services used in tests. The fake program takes its mode from a file
 * next to it and writes its journal there, so svc\slow.exe goes with svc\slow.mode and
 * svc\slow.journal.txt. Removal runs both before and after each test, so leftovers of an aborted
 * run cannot disturb the next.
 */
#include "ServiceTestSupport.h"

#include <windows.h>

#include "Wardmill/support/DaemonTestSupport.h"
#include "util/Processes.h"

namespace wardmill_test {

TestService::TestService(std::wstring name, std::wstring program, const char* mode)
    : name_(std::move(name)), program_(std::move(program)) {
  // Comes before the copy, because Windows does not let a running program's file be overwritten.
  RemoveService(name_, program_);
  PlaceFake(L"fake_service.exe", program_);
  PutFile(Base() + L".mode", mode);
  ::DeleteFileW((Base() + L".journal.txt").c_str());
}

std::wstring TestService::Base() const { return program_.substr(0, program_.find_last_of(L'.')); }

TestService::~TestService() { RemoveService(name_, program_); }

std::string TestService::Journal() const { return GetFile(Base() + L".journal.txt"); }

void RemoveService(const std::wstring& name, const std::wstring& program) {
  SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return;
  if (SC_HANDLE service = ::OpenServiceW(manager, name.c_str(), SERVICE_ALL_ACCESS)) {
    SERVICE_STATUS status{};
    if (::ControlService(service, SERVICE_CONTROL_STOP, &status)) {
      // Waits at most 30 times 100 ms, about 3 seconds; a service stuck in its stop is ended with
      // its process below.
      for (int i = 0; i < 30 && ::QueryServiceStatus(service, &status) &&
                      status.dwCurrentState == SERVICE_STOP_PENDING;
           ++i) {
        ::Sleep(100);
      }
    }
    ::DeleteService(service);
    ::CloseServiceHandle(service);
  }
  ::CloseServiceHandle(manager);
  if (!program.empty()) wardmill::KillAllProcessByFile(program, {3000, 5, 50});
}

}  // namespace wardmill_test

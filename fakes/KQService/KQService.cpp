// Test double of the outside service-host module "KQService.dll". Every call is written to the
// journal (FakeJournal.h) with its arguments. Answers are scripted by "KQService.script.ini"
// beside the module: [Answers] AddService=0|1, DeleteService=0|1 (default 1).
// InstallService installs the maintenance service as the real module does: when the root folder
// holds "KQMaintSvc.exe", it creates the automatic service "TamberkMaintSvc" for it through the
// service control manager (journal line "CreateService|TamberkMaintSvc|<0 or 1>").
// An export named in "KQService.faults.txt" faults (common/Fault.h).
#include <windows.h>

#include <cstdint>

#include "common/FakeJournal.h"
#include "common/Fault.h"

namespace {

constexpr wchar_t kMaintService[] = L"TamberkMaintSvc";

void InstallMaintService(const std::wstring& root) {
  const std::wstring program = root + L"KQMaintSvc.exe";
  if (::GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  SC_HANDLE service =
      manager
          ? ::CreateServiceW(manager, kMaintService, L"Tamberk维护服务", SERVICE_ALL_ACCESS,
                             SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                             program.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr)
          : nullptr;
  fakes::Journal({L"CreateService", kMaintService, service ? L"1" : L"0"});
  if (service) ::CloseServiceHandle(service);
  if (manager) ::CloseServiceHandle(manager);
}

void Fault(const wchar_t* entry) { fakes::FaultWhenScripted(fakes::ThisModule(), entry); }

std::uint8_t Answer(const wchar_t* name) {
  return ::GetPrivateProfileIntW(L"Answers", name, 1, fakes::ScriptFile(L".script.ini").c_str())
             ? 1
             : 0;
}

}  // namespace

extern "C" {

void __stdcall InstallService(const char* rootPath, const char* serviceLib, const char* version) {
  Fault(L"InstallService");
  fakes::Journal({L"InstallService", fakes::FromAnsi(rootPath), fakes::FromAnsi(serviceLib),
                  fakes::FromAnsi(version)});
  InstallMaintService(fakes::FromAnsi(rootPath));
}

void __stdcall UninstallService() {
  Fault(L"UninstallService");
  fakes::Journal({L"UninstallService"});
}

std::uint8_t __stdcall AddService(const char* serviceId, char** args) {
  Fault(L"AddService");
  fakes::Journal(
      {L"AddService", fakes::FromAnsi(serviceId), fakes::FromAnsi(args ? *args : nullptr)});
  return Answer(L"AddService");
}

// Named apart from the system's DeleteService of winsvc.h; exported as "DeleteService".
std::uint8_t __stdcall FakeDeleteService(const char* serviceId) {
  Fault(L"DeleteService");
  fakes::Journal({L"DeleteService", fakes::FromAnsi(serviceId)});
  return Answer(L"DeleteService");
}

}  // extern "C"

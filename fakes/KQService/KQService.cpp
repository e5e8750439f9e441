// Test double of the outside service-host module "KQService.dll". Every call is written to the
// journal (FakeJournal.h) with its arguments. Answers are scripted by "KQService.script.ini"
// beside the module: [Answers] AddService=0|1, DeleteService=0|1 (default 1).
#include <windows.h>

#include <cstdint>

#include "FakeJournal.h"

namespace {

std::uint8_t Answer(const wchar_t* name) {
  return ::GetPrivateProfileIntW(L"Answers", name, 1, fakes::ScriptFile(L".script.ini").c_str())
             ? 1
             : 0;
}

}  // namespace

extern "C" {

void __stdcall InstallService(const char* rootPath, const char* serviceLib, const char* version) {
  fakes::Journal({L"InstallService", fakes::FromAnsi(rootPath), fakes::FromAnsi(serviceLib),
                  fakes::FromAnsi(version)});
}

void __stdcall UninstallService() { fakes::Journal({L"UninstallService"}); }

std::uint8_t __stdcall AddService(const char* serviceId, char** args) {
  fakes::Journal(
      {L"AddService", fakes::FromAnsi(serviceId), fakes::FromAnsi(args ? *args : nullptr)});
  return Answer(L"AddService");
}

// Named apart from the system's DeleteService of winsvc.h; exported as "DeleteService".
std::uint8_t __stdcall FakeDeleteService(const char* serviceId) {
  fakes::Journal({L"DeleteService", fakes::FromAnsi(serviceId)});
  return Answer(L"DeleteService");
}

}  // extern "C"

// Test double of "KQbgupKeeper.dll": both entry points answer true and journal their call
// ("RegisterTamberkbgupIntf|<exe>|<pid>", "UnregisterTamberkbgupIntf|<exe>"). An entry point
// named in "KQbgupKeeper.faults.txt" faults (common/Fault.h).
#include <windows.h>

#include "common/FakeJournal.h"
#include "common/Fault.h"

extern "C" unsigned char __stdcall RegisterTamberkbgupIntf(const char* exePath, const char* pid) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"RegisterTamberkbgupIntf");
  fakes::Journal({L"RegisterTamberkbgupIntf", fakes::FromAnsi(exePath), fakes::FromAnsi(pid)});
  return 1;
}

extern "C" unsigned char __stdcall UnregisterTamberkbgupIntf(const char* exePath) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"UnregisterTamberkbgupIntf");
  fakes::Journal({L"UnregisterTamberkbgupIntf", fakes::FromAnsi(exePath)});
  return 1;
}

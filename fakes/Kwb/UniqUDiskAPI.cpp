// Test double of the sibling product's device library "UniqUDiskAPI.dll". The device's files
// are those in the folder "device\" beside the module. Every call is written to the journal; an
// export named in "UniqUDiskAPI.faults.txt" faults (common/Fault.h).
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/Fault.h"
#include "common/FakeJournal.h"

namespace {

std::wstring DeviceFile(const char* name) {
  return fakes::ModuleFolder() + L"device\\" + fakes::FromAnsi(name);
}

}  // namespace

extern "C" {

int __stdcall Orvo_Init(const char* options, void*) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"Orvo_Init");
  fakes::Journal({L"Orvo_Init", fakes::FromAnsi(options)});
  return 0;
}

int __stdcall Orvo_SelectDevice(int index, void*) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"Orvo_SelectDevice");
  fakes::Journal({L"Orvo_SelectDevice", std::to_wstring(index)});
  return 0;
}

int __stdcall Orvo_FileIsExist(const char* name, std::uint8_t* exists, void*) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"Orvo_FileIsExist");
  fakes::Journal({L"Orvo_FileIsExist", fakes::FromAnsi(name)});
  const DWORD attributes = ::GetFileAttributesW(DeviceFile(name).c_str());
  if (exists) *exists = attributes != INVALID_FILE_ATTRIBUTES ? 1 : 0;
  return 0;
}

int __stdcall Orvo_ReadFile(const char* name, const char* destination, void*) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"Orvo_ReadFile");
  fakes::Journal({L"Orvo_ReadFile", fakes::FromAnsi(name), fakes::FromAnsi(destination)});
  return ::CopyFileW(DeviceFile(name).c_str(), fakes::FromAnsi(destination).c_str(), FALSE) ? 0 : 1;
}

int __stdcall Orvo_Free(void*) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"Orvo_Free");
  fakes::Journal({L"Orvo_Free"});
  return 0;
}

}  // extern "C"

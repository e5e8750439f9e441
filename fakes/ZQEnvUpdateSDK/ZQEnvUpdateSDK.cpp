// Test double of the outside usage-tracking module "ZQEnvUpdateSDK.dll". Both entry points
// journal their single-byte texts ("InitializeZQEnvUpdate|<parameters>",
// "TrackCustomData|<user>|<product>|<theme>|<parameters>") and answer 0. The parameter buffers
// are read as far as their terminator: a buffer that is too small for its text shows here as a
// journal line that is cut or runs on. An entry named in "ZQEnvUpdateSDK.faults.txt" faults
// (common/Fault.h).
#include <windows.h>

#include "common/Fault.h"
#include "common/FakeJournal.h"

extern "C" int __stdcall InitializeZQEnvUpdate(char* parameters) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"InitializeZQEnvUpdate");
  fakes::Journal({L"InitializeZQEnvUpdate", fakes::FromAnsi(parameters ? parameters : "")});
  return 0;
}

extern "C" int __stdcall TrackCustomData(const char* userId, const char* productId,
                                         const char* theme, char** parameters) {
  fakes::FaultWhenScripted(fakes::ThisModule(), L"TrackCustomData");
  fakes::Journal({L"TrackCustomData", fakes::FromAnsi(userId), fakes::FromAnsi(productId),
                  fakes::FromAnsi(theme),
                  fakes::FromAnsi(parameters && *parameters ? *parameters : "")});
  return 0;
}

// Exports of the update trigger.
#include "LibraryMain.h"
#include "corvane/CorvaneApi.h"
#include "update/AsyUpdate.h"

extern "C" {
// The host's main thread. Starts the update thread and answers 1 at once, whatever follows.
int __stdcall UpdateApp(int, int) {
  return corvane::GuardedExport("UpdateApp", 1, [] {
    update::StartUpdate();
    return 1;
  });
}
// Any thread. The caller's buffers have room for the texts (no sizes are passed).
void __stdcall GetUpdateRequestInfo(char* productCode, char* productCodeAndVersion, char* areaCode,
                                    int) {
  corvane::GuardedExportVoid("GetUpdateRequestInfo", [&] {
    update::GetUpdateRequestInfo(productCode, productCodeAndVersion, areaCode);
  });
}
}

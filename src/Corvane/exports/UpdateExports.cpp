// Exports of the update trigger. Not built yet.
#include "corvane/CorvaneApi.h"

extern "C" {
int __stdcall UpdateApp(int, int) { return 1; }
void __stdcall GetUpdateRequestInfo(char* productCode, char* productCodeAndVersion, char* areaCode,
                                    int) {
  for (char* p : {productCode, productCodeAndVersion, areaCode}) {
    if (p) *p = '\0';
  }
}
}

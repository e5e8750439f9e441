/*
 * Resolves an export lazily; a failed lookup throws before the store, leaving the slot empty.
 */
#include "framework/ProcSlot.h"

#include "framework/FrameworkLibrary.h"

namespace velmont::framework {

void* ProcSlot::Get(const char* exportName) {
  void* p = address.load();
  if (!p) {
    p = LoadFrameworkProc(FrameworkLibraryPath(), exportName);
    address.store(p);
  }
  return p;
}

}  // namespace velmont::framework

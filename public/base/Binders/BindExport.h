#pragma once
// Resolves one export of an outside module into a typed function pointer.
#include <windows.h>

namespace binders {

// True when the module has the export; `fn` is then set, else cleared.
template <typename Fn>
bool BindExport(HMODULE module, const char* name, Fn& fn) {
  fn = module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
              : nullptr;
  return fn != nullptr;
}

}  // namespace binders

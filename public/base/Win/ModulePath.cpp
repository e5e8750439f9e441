/*
 * Finds an address's module, without taking a reference, and a module's full path.
 */
#include "Win/ModulePath.h"

namespace win {

HMODULE ModuleOfAddress(const void* address) {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<LPCWSTR>(address), &module);
  return module;
}

std::wstring ModulePath(HMODULE module) {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(module, buf.data(), DWORD(buf.size()));
    if (n == 0) return {};
    // A full buffer means the path was cut: 260 characters returned for 260 leads to a retry with
    // 520.
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace win

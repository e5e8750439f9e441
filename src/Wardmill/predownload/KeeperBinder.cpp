#include "predownload/KeeperBinder.h"

#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"

namespace wardmill {

KeeperBinder::KeeperBinder(const std::wstring& libraryPath)
    : module_(::LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
  if (!module_) return;
  register_ = reinterpret_cast<RegisterFn>(
      reinterpret_cast<void*>(::GetProcAddress(module_.get(), "RegisterTamberkbgupIntf")));
  unregister_ = reinterpret_cast<UnregisterFn>(
      reinterpret_cast<void*>(::GetProcAddress(module_.get(), "UnregisterTamberkbgupIntf")));
}

bool KeeperBinder::Register(const std::wstring& exePath, const std::wstring& pid) {
  if (!Bound()) return false;
  const std::string exe = win::WideToAnsi(exePath), id = win::WideToAnsi(pid);
  return win::Guarded("KQbgupKeeper RegisterTamberkbgupIntf", false,
                      [&] { return register_(exe.c_str(), id.c_str()) != 0; });
}

bool KeeperBinder::Unregister(const std::wstring& exePath) {
  if (!Bound()) return false;
  const std::string exe = win::WideToAnsi(exePath);
  return win::Guarded("KQbgupKeeper UnregisterTamberkbgupIntf", false,
                      [&] { return unregister_(exe.c_str()) != 0; });
}

}  // namespace wardmill

/*
 * Loads a library, looks up its two entry points and forwards calls to them with texts converted
 * to ANSI. When loading or either lookup fails, Bound is false and both calls answer false without
 * entering the library.
 */
#include "predownload/KeeperBinder.h"

#include "Win/Ansi.h"
#include "Win/GuardedCall.h"

namespace wardmill {

// With this flag and a full path, Windows looks for the library's own dependencies in its folder
// instead of the program's.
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
  // These strings own the characters passed as raw pointers, so they must live until the guarded
  // call returns.
  const std::string exe = win::WideToAnsi(exePath), id = win::WideToAnsi(pid);
  const char* exeText = exe.c_str();
  const char* idText = id.c_str();
  return win::CallOutsideOr("KQbgupKeeper.RegisterTamberkbgupIntf", false,
                            [&] { return register_(exeText, idText) != 0; });
}

bool KeeperBinder::Unregister(const std::wstring& exePath) {
  if (!Bound()) return false;
  const std::string exe = win::WideToAnsi(exePath);
  const char* exeText = exe.c_str();
  return win::CallOutsideOr("KQbgupKeeper.UnregisterTamberkbgupIntf", false,
                            [&] { return unregister_(exeText) != 0; });
}

}  // namespace wardmill

#pragma once
// The keeper library "KQbgupKeeper.dll" of the service folder, which registers the
// pre-download program with the maker's background updates. Loaded by full path when the
// binder is made; both entry points are required. A fault or an exception inside the library
// ends only the call: logged through the boundary log (Win/GuardedCall.h), answered false.
#include <string>

#include "Win/Handle.h"

namespace wardmill {

class KeeperBinder {
 public:
  explicit KeeperBinder(const std::wstring& libraryPath);
  bool Bound() const { return register_ && unregister_; }
  // False when not bound or when the call raised or faulted; otherwise the library's answer.
  bool Register(const std::wstring& exePath, const std::wstring& pid);
  bool Unregister(const std::wstring& exePath);

 private:
  using RegisterFn = unsigned char(__stdcall*)(const char* exePath, const char* pid);
  using UnregisterFn = unsigned char(__stdcall*)(const char* exePath);
  win::UniqueModule module_;
  RegisterFn register_ = nullptr;
  UnregisterFn unregister_ = nullptr;
};

}  // namespace wardmill

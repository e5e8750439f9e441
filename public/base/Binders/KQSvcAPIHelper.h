#pragma once
// Binder of the outside service-host module "KQService.dll" in the shared service folder
// (SharedServiceFolder.h), which registers programs as managed services.
//
// Exports of the module (stdcall, ANSI zero-terminated texts, one-byte Booleans):
//   void    InstallService(const char* rootPath, const char* serviceLibPath, const char* version)
//   void    UninstallService()
//   uint8_t AddService(const char* serviceId, char** args)   // args: the address of a variable
//                                                            // that points to an ANSI KvList,
//                                                            // e.g.
//                                                            "SvcBin=C:\x.exe;EventPlan=180;"
//   uint8_t DeleteService(const char* serviceId)
//
// The binder loads the module once, at construction, and resolves the four exports in that
// order, stopping at the first that is missing: only with all four is it loaded. A module that
// is missing stays missing for the object's life; ReleaseServiceHost drops the process's binder
// (freeing the module) so that the next ServiceHost() binds afresh (after a new module was
// installed). A fault or an exception inside the module ends only the call: it is logged through
// the boundary log (Win/GuardedCall.h) and answered as the call's failure. Main thread only; no
// lock.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Win/Handle.h"

namespace binders {

class TKQSvcAPIHelper {
 public:
  // rootPath: ANSI folder with a trailing backslash that holds "KQService.dll".
  explicit TKQSvcAPIHelper(std::string rootPath);
  TKQSvcAPIHelper(const TKQSvcAPIHelper&) = delete;
  TKQSvcAPIHelper& operator=(const TKQSvcAPIHelper&) = delete;

  bool Loaded() const { return loaded_; }
  const std::string& RootPath() const { return rootPath_; }
  const std::string& ServiceLib() const { return serviceLib_; }

  // True when the call returned; false when not loaded or the module raised or faulted.
  bool InstallService(std::string_view version);
  // Nothing happens when not loaded.
  void UninstallService();
  // The module's answer; false when not loaded or it faulted. The arguments travel in a buffer of
  // at least kAddServiceArgsBytes bytes that the module may read to its end.
  bool AddService(std::string_view serviceId, std::string_view args);
  bool DeleteService(std::string_view serviceId);

  static constexpr std::size_t kAddServiceArgsBytes = 1024;

 private:
  using InstallFn = void(__stdcall*)(const char*, const char*, const char*);
  using UninstallFn = void(__stdcall*)();
  using AddFn = std::uint8_t(__stdcall*)(const char*, char**);
  using DeleteFn = std::uint8_t(__stdcall*)(const char*);

  std::string rootPath_;
  std::string serviceLib_;
  win::UniqueModule module_;
  bool loaded_ = false;
  InstallFn install_ = nullptr;
  UninstallFn uninstall_ = nullptr;
  AddFn add_ = nullptr;
  DeleteFn delete_ = nullptr;
};

// The process's binder of the module in the shared service folder, made on first use.
TKQSvcAPIHelper& ServiceHost();
// Destroys the process's binder (its module is freed); the next ServiceHost() binds again.
void ReleaseServiceHost();

}  // namespace binders

#pragma once
// Binder of the outside application-repository module "KQAppRepo.dll" in the shared service
// folder (SharedServiceFolder.h), which records installed product packages with their versions,
// application paths, function parameters (a KvList, e.g. "Main=app.exe;Exccmd=-x;") and
// extension values.
//
// Exports of the module (stdcall, wide zero-terminated texts; every `out` argument is the
// address of a variable holding a WideBuf (WideBuf.h) into which the module writes its text):
//   int InstallAppToRepo(appId, version, appPath, out funParams)
//   int UpdateAppRepo(appId, version, appPath)
//   int DeleteAppRepo(appId)
//   int QueryAppRepo(appId, out version, out appPath, out funParams)   // 0: recorded
//   int GetAppRepoPIDList(out pidList)
//   int SetAppRepoExt(appId, key, value)
//   int GetAppRepoExt(appId, key, out value)
//   int GetAppRepoExtA(appId, index, out key, out value)
//   int GetAppRepoExtCount(appId, uint32_t* count)
//   int DeleteAppRepoExt(appId, key)
//
// The binder loads the module once, at construction, and resolves each export it finds; it
// counts as loaded as soon as the module is. Each operation answers -1 without calling anything
// when the module is not loaded or lacks that export; a fault of the module inside a call is
// stopped at the call, logged and raised as win::OutsideCallError (GuardedCall.h), as the
// module's exceptions pass to the caller. Out texts are read back with
// ReadWideBuf (zero-terminated first: the module may fill a buffer to its end). A missing
// module stays missing for the object's life; ReleaseAppRepo drops the process's binder (the
// daemon does so after installing a new module). Main thread only; no lock.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "Binders/WideBuf.h"
#include "Win/Handle.h"

namespace binders {

class TKQAppRepoAPIHelper {
 public:
  // rootPath: ANSI folder with a trailing backslash that holds "KQAppRepo.dll".
  explicit TKQAppRepoAPIHelper(std::string rootPath);
  TKQAppRepoAPIHelper(const TKQAppRepoAPIHelper&) = delete;
  TKQAppRepoAPIHelper& operator=(const TKQAppRepoAPIHelper&) = delete;

  bool Loaded() const { return static_cast<bool>(module_); }
  const std::string& RootPath() const { return rootPath_; }

  int InstallAppToRepo(const std::wstring& appId, const std::wstring& version,
                       const std::wstring& appPath, WideBuf& funParams);
  int UpdateAppRepo(const std::wstring& appId, const std::wstring& version,
                    const std::wstring& appPath);
  int DeleteAppRepo(const std::wstring& appId);
  int QueryAppRepo(const std::wstring& appId, WideBuf& version, WideBuf& appPath,
                   WideBuf& funParams);
  int GetAppRepoPIDList(WideBuf& pidList);
  int SetAppRepoExt(const std::wstring& appId, const std::wstring& key, const std::wstring& value);
  int GetAppRepoExt(const std::wstring& appId, const std::wstring& key, WideBuf& value);
  int GetAppRepoExtA(const std::wstring& appId, int index, WideBuf& key, WideBuf& value);
  int GetAppRepoExtCount(const std::wstring& appId, std::uint32_t& count);
  int DeleteAppRepoExt(const std::wstring& appId, const std::wstring& key);

  // Answer of every operation that cannot call the module.
  static constexpr int kUnavailable = -1;

 private:
  using Text = const wchar_t*;
  using Out = wchar_t**;
  std::string rootPath_;
  std::string repoLib_;
  win::UniqueModule module_;
  int(__stdcall* installAppToRepo_)(Text, Text, Text, Out) = nullptr;
  int(__stdcall* updateAppRepo_)(Text, Text, Text) = nullptr;
  int(__stdcall* deleteAppRepo_)(Text) = nullptr;
  int(__stdcall* queryAppRepo_)(Text, Out, Out, Out) = nullptr;
  int(__stdcall* getAppRepoPIDList_)(Out) = nullptr;
  int(__stdcall* setAppRepoExt_)(Text, Text, Text) = nullptr;
  int(__stdcall* getAppRepoExt_)(Text, Text, Out) = nullptr;
  int(__stdcall* getAppRepoExtA_)(Text, int, Out, Out) = nullptr;
  int(__stdcall* getAppRepoExtCount_)(Text, std::uint32_t*) = nullptr;
  int(__stdcall* deleteAppRepoExt_)(Text, Text) = nullptr;
};

// The process's binder of the module in the shared service folder, made on first use.
TKQAppRepoAPIHelper& AppRepo();
// Destroys the process's binder (its module is freed); the next AppRepo() binds again.
void ReleaseAppRepo();

}  // namespace binders

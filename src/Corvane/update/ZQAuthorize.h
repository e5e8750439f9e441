#pragma once
// TZQAuthorize: the binder of the maker's update library "ZQSqsj.dll" in the host program's
// folder. It loads the library by its full path (its own folder first in the search for what it
// needs), binds its entry points by name, and runs each call so that nothing the library does
// wrong takes the process down: a C++ exception or a structured exception (an access violation,
// an exception of the library's own runtime) inside a call answers -1 and is logged (the guard
// of outside calls, Win/GuardedCall.h).
//
// Threads: any; calls into the library are made one at a time.
#include <windows.h>

#include <mutex>
#include <string>

#include "Binders/ZQSqsjAbi.h"
#include "Win/Handle.h"

namespace update {

class TZQAuthorize {
 public:
  // `hostFolder` with a trailing "\". Loads the library when it lies there.
  explicit TZQAuthorize(const std::wstring& hostFolder);
  ~TZQAuthorize();
  TZQAuthorize(const TZQAuthorize&) = delete;
  TZQAuthorize& operator=(const TZQAuthorize&) = delete;

  bool Loaded() const { return FDLLHandle.get() != nullptr; }

  // 99 when neither the library nor "ZqEnvUpdate.exe" lies in the folder; 0 when only the
  // program does (nothing is called); else the library's answer. `params` becomes the buffer's
  // text after the call.
  int Initialize(std::string& params);
  void Finaliza();
  // The operations below answer -1 when their entry point is missing.
  int RegBackgroundUpdate(const std::string& runningPath, const std::string& entryNames,
                          const std::string& libraryPath, std::string& params);
  int UpgradeOnline(const std::string& product, const std::string& productList,
                    const std::string& entryNames, std::string& params);
  int DecryptFBFile(const std::string& sourceFile, const std::string& destinationFile);
  int Established(std::string& params);
  int QovUpgrade(const std::string& product, const std::string& productList, std::string& params);
  // `updateList` is cleared first and becomes the library's list of updates.
  int CheckUpdateInfo(const std::string& product, const std::string& productList,
                      std::string& params, std::string& updateList);

 private:
  void Load();
  // Calls `call` with the address of a parameter buffer holding `params`, one call at a time;
  // `params` becomes the buffer's text afterwards.
  template <typename Call>
  int CallWithBuffer(const char* entry, std::string& params, Call&& call);

  std::mutex callLock_;  // one call into the library at a time
  binders::zqsqsj::InitializeAuthorizeFn FInitializeAuthorize = nullptr;
  binders::zqsqsj::FinalizaAuthorizeFn FFinalizaAuthorize = nullptr;
  binders::zqsqsj::RegBackgroundUpdateFn FRegBackgroundUpdate = nullptr;
  binders::zqsqsj::UpgradeOnlineFn FUpgradeOnline = nullptr;
  binders::zqsqsj::DecryptFBFileFn FDecryptFBFile = nullptr;
  binders::zqsqsj::EstablishedFn FEstablished = nullptr;
  binders::zqsqsj::QovUpgradeFn FQovUpgrade = nullptr;
  binders::zqsqsj::CheckUpdateInfoFn FCheckUpdateInfo = nullptr;
  win::UniqueModule FDLLHandle;
  std::wstring FDaemonExeFile;
  std::wstring FSDKDllFile;
};

// The process's binder for the host program's folder, made on first use (under a lock); it
// lives until the library unloads.
TZQAuthorize& GetZQAuthorize();

}  // namespace update

/*
 * Loads the update library once, when the binder is constructed, and forwards each operation to
 * the matching entry point. The entry pointers do not change after that, so they are tested before
 * the lock is taken; a missing one ends the operation without a call. Calls that carry a parameter
 * text share CallWithBuffer, which takes the lock, lends the library a buffer and copies its
 * answer back. Every call into the library runs inside the guard.
 */
#include "update/ZQAuthorize.h"

#include <memory>
#include <string>
#include <vector>

#include "Binders/BindExport.h"
#include "Text/PathText.h"
#include "Win/FileSystem.h"
#include "Win/GuardedCall.h"
#include "Win/ModulePath.h"
#include "update/ParamBuffer.h"

namespace update {
namespace {

// The buffer size is stated here and in the library's interface header; the build stops when the
// two differ.
static_assert(kParamBufferSize == binders::zqsqsj::kParamBufferBytes);

// Both cases share -1, so a caller cannot tell a missing entry point from a call that raised.
constexpr int kNotBound = -1;
constexpr int kRaised = -1;
constexpr int kNoUpdater = 99;

// Runs `call` (which only calls the entry point with plain arguments): its result, or -1 when a
// fault or an exception ended it (logged by the guard of outside calls as "ZQSqsj.<entry>").
template <typename Call>
int GuardedLibraryCall(const char* entry, Call&& call) {
  return win::CallOutsideOr((std::string("ZQSqsj.") + entry).c_str(), kRaised, call);
}

}  // namespace

TZQAuthorize::TZQAuthorize(const std::wstring& hostFolder)
    : FDaemonExeFile(hostFolder + L"ZqEnvUpdate.exe"), FSDKDllFile(hostFolder + L"ZQSqsj.dll") {
  // Called from the body, when both paths and all entry pointers are already initialised.
  Load();
}

TZQAuthorize::~TZQAuthorize() = default;  // the library is freed with its handle

void TZQAuthorize::Load() {
  // Without the file nothing is bound and the operations answer with their fixed codes.
  if (FDLLHandle || !win::FileExists(FSDKDllFile)) return;
  // The library's own start-up code runs inside LoadLibrary: guarded like every call.
  HMODULE module = nullptr;
  // The guard's result is not needed: if loading fails or raises, module is still null and nothing
  // gets bound.
  GuardedLibraryCall("LoadLibrary", [&] {
    module = ::LoadLibraryExW(FSDKDllFile.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return 0;
  });
  FDLLHandle.reset(module);
  if (!FDLLHandle) return;
  const HMODULE m = FDLLHandle.get();
  // Export names are matched by exact spelling and case, so "FinalizaAuthorize" and "qovUpgrade"
  // must stay as written.
  binders::BindExport(m, "InitializeAuthorize", FInitializeAuthorize);
  binders::BindExport(m, "FinalizaAuthorize", FFinalizaAuthorize);
  binders::BindExport(m, "RegBackgroundUpdate", FRegBackgroundUpdate);
  binders::BindExport(m, "UpgradeOnline", FUpgradeOnline);
  binders::BindExport(m, "DecryptFBFile", FDecryptFBFile);
  binders::BindExport(m, "Established", FEstablished);
  binders::BindExport(m, "qovUpgrade", FQovUpgrade);
  binders::BindExport(m, "CheckUpdateInfo", FCheckUpdateInfo);
}

// The lock is held until the answer has been copied back. It is not recursive, so `call` must not
// use another locking operation of this binder.
template <typename Call>
int TZQAuthorize::CallWithBuffer(const char* entry, std::string& params, Call&& call) {
  std::lock_guard lock(callLock_);
  ParamBuffer buffer(params);
  char** p = buffer.Address();
  const int code = GuardedLibraryCall(entry, [&] { return call(p); });
  // Done after a raised call as well, so params then holds whatever the buffer contains at that
  // point.
  params = buffer.Text();
  return code;
}

int TZQAuthorize::Initialize(std::string& params) {
  // The condition covers both file tests: either file gives 0, neither gives 99. With only the
  // program present the code is 0 and the entry pointer null, so 0 is returned and params stays
  // unchanged. The same happens when the library file exists but could not be loaded.
  const int code = win::FileExists(FDaemonExeFile) || win::FileExists(FSDKDllFile) ? 0 : kNoUpdater;
  if (code != 0 || !FInitializeAuthorize) return code;
  return CallWithBuffer("InitializeAuthorize", params,
                        [&](char** p) { return FInitializeAuthorize(p); });
}

// There is no parameter text here, so the lock is taken directly; the library's result is dropped.
void TZQAuthorize::Finaliza() {
  if (!FFinalizaAuthorize) return;
  std::lock_guard lock(callLock_);
  GuardedLibraryCall("FinalizaAuthorize", [&] { return FFinalizaAuthorize(); });
}

int TZQAuthorize::RegBackgroundUpdate(const std::string& runningPath, const std::string& entryNames,
                                      const std::string& libraryPath, std::string& params) {
  if (!FRegBackgroundUpdate) return kNotBound;
  return CallWithBuffer("RegBackgroundUpdate", params, [&](char** p) {
    return FRegBackgroundUpdate(runningPath.c_str(), entryNames.c_str(), libraryPath.c_str(), p);
  });
}

int TZQAuthorize::UpgradeOnline(const std::string& product, const std::string& productList,
                                const std::string& entryNames, std::string& params) {
  if (!FUpgradeOnline) return kNotBound;
  return CallWithBuffer("UpgradeOnline", params, [&](char** p) {
    return FUpgradeOnline(product.c_str(), productList.c_str(), entryNames.c_str(), p);
  });
}

// A path of 4 characters gets a buffer of 5 bytes. Whatever the library writes into the copies is
// discarded; the caller's strings stay as they were.
int TZQAuthorize::DecryptFBFile(const std::string& sourceFile, const std::string& destinationFile) {
  if (!FDecryptFBFile) return kNotBound;
  std::lock_guard lock(callLock_);
  // Copies in buffers of their own length plus one that own that last byte: the library may
  // write into all of it (a string's terminator is no byte a caller may write).
  std::vector<char> source(sourceFile.begin(), sourceFile.end());
  std::vector<char> destination(destinationFile.begin(), destinationFile.end());
  source.push_back('\0');
  destination.push_back('\0');
  char* s = source.data();
  char* d = destination.data();
  return GuardedLibraryCall("DecryptFBFile", [&] { return FDecryptFBFile(s, d); });
}

int TZQAuthorize::Established(std::string& params) {
  if (!FEstablished) return kNotBound;
  return CallWithBuffer("Established", params, [&](char** p) { return FEstablished(p); });
}

int TZQAuthorize::QovUpgrade(const std::string& product, const std::string& productList,
                             std::string& params) {
  if (!FQovUpgrade) return kNotBound;
  return CallWithBuffer("qovUpgrade", params, [&](char** p) {
    return FQovUpgrade(product.c_str(), productList.c_str(), p);
  });
}

int TZQAuthorize::CheckUpdateInfo(const std::string& product, const std::string& productList,
                                  std::string& params, std::string& updateList) {
  // Cleared before the entry point is tested, so a missing one never leaves an older list with the
  // caller.
  updateList.clear();
  if (!FCheckUpdateInfo) return kNotBound;
  // The list needs a second buffer beside the one for params. It starts as all zeros, so a call
  // that writes nothing into it yields an empty list.
  ParamBuffer list(updateList);
  char** l = list.Address();
  const int code = CallWithBuffer("CheckUpdateInfo", params, [&](char** p) {
    return FCheckUpdateInfo(product.c_str(), productList.c_str(), p, l);
  });
  updateList = list.Text();
  return code;
}

// The first caller loads the library while holding the lock, and others wait for it. The binder is
// kept even when the library was not found, so a file that appears later is not picked up by this
// process.
TZQAuthorize& GetZQAuthorize() {
  static std::mutex lock;
  static std::unique_ptr<TZQAuthorize> binder;
  std::lock_guard guard(lock);
  if (!binder) binder = std::make_unique<TZQAuthorize>(text::FolderOf(win::ModulePath(nullptr)));
  return *binder;
}

}  // namespace update

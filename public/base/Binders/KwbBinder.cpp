/*
 * Binds an outside library's exports into a table of addresses and reads two of its queries back
 * as text. A call goes through Forward, which asks Bound for the address; Bound binds first if no
 * library is held, and the call itself runs after the lock is released. A failed search or load
 * leaves the handle empty, so the next call tries again. Forget empties the table but leaves the
 * library in memory, which keeps addresses already handed out valid.
 */
#include "Binders/KwbBinder.h"

#include <mutex>
#include <vector>

#include "Binders/KwbAbi.h"
#include "Text/PathText.h"
#include "Win/FileSystem.h"
#include "Win/ModulePath.h"

namespace binders {
namespace {

// Indexed by the numeric value of KwbExport, so both lists must keep the same order: Version is 20
// and picks "GetKWBVersion". Inserting a name in one list only would send later calls to the wrong
// export, with the wrong arguments.
constexpr const char* kExportNames[kKwbExportCount] = {"KWBSetAppRun",
                                                       "KWBAppsInfo",
                                                       "KWBAppsDBList",
                                                       "KWBAppInitToLocal",
                                                       "KWBAppRuning",
                                                       "KWBAppReset",
                                                       "KWBAppDataBack",
                                                       "KWBAppDataRecover",
                                                       "KWBPullOut",
                                                       "KWBAppCABack",
                                                       "KWBAppCARecover",
                                                       "KWBAppWireless",
                                                       "KWBAppWIFI",
                                                       "KWBControlShow",
                                                       "KWBSpecBaseSynLoaclMirror",
                                                       "KWBNeedBaseSync",
                                                       "KWBSTARZipUpdate",
                                                       "KWBRunBsSoft",
                                                       "KWBUDiskMonit",
                                                       "GetKWB5Sign",
                                                       "GetKWBVersion",
                                                       "GetKWBUserDataPath",
                                                       "GetKWBLocalAppPath",
                                                       "GetKWBLocalMirrorPath",
                                                       "ChangKWBCompanyInfo",
                                                       "GetKWBCBSDevice",
                                                       "KWBSyncLocalDataToPub",
                                                       "KWBAddLocalDBFileIndex",
                                                       "KWBDataBaseRunMode",
                                                       "KWBRunRepairTool",
                                                       "KWBRemovableDisk",
                                                       "KWBIsInsert",
                                                       "KWBStartup",
                                                       "KWBInsertUpdateEvent",
                                                       "KWBExistApp",
                                                       "KWBAddApp",
                                                       "KWBInstallApp",
                                                       "KWBAppMirrorPath",
                                                       "KWBAddTaxpayer",
                                                       "KWBDelTaxpayer",
                                                       "KWBGetTaxpayer",
                                                       "KWBModifyTaxpayer",
                                                       "KWBControlShowNew"};

// A query buffer of the size the program passes, read back terminated at its last byte:
// the library may fill it to its end.
struct QueryBuffer {
  std::vector<char> bytes = std::vector<char>(kwb::kQueryBufferBytes, '\0');
  // Declared after bytes because its initialiser reads it. A copied QueryBuffer would still point
  // into the original's bytes, so the object is used in place.
  char* pointer = bytes.data();
  std::string Text() {
    bytes.back() = '\0';
    return bytes.data();
  }
};

}  // namespace

const char* KwbExportName(KwbExport which) { return kExportNames[static_cast<int>(which)]; }

KwbLocations KwbLocations::ForProgram() {
  // "D:\Windows\system32" gives drive "D:". When the call fails, n is 0 and "C:" is used.
  wchar_t system[MAX_PATH] = {};
  const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring drive = n >= 2 && system[1] == L':' ? std::wstring(system, 2) : L"C:";
  return {text::FolderOf(win::ModulePath(nullptr)),
          drive + L"\\Tamberk\\CommonFiles\\Wardmill\\KWBAppAPI.dll"};
}

TKWBExtInterface::TKWBExtInterface(KwbLocations locations, KwbBinderOptions options)
    : locations_(std::move(locations)), options_(options) {
  if (options_.bindAtCreation) BindKwbApi();
}

bool TKWBExtInterface::Loaded() {
  std::lock_guard guard(lock_);
  return static_cast<bool>(FAppsDLLHandle);
}

std::wstring TKWBExtInterface::LibraryPath() {
  std::lock_guard guard(lock_);
  return libraryPath_;
}

void TKWBExtInterface::BindKwbApi() {
  std::lock_guard guard(lock_);
  // A library already held is kept, so repeated calls neither search again nor replace the
  // addresses.
  if (FAppsDLLHandle) return;
  try {
    const std::wstring path = FindKwbApiLibrary();
    if (path.empty() || !win::FileExists(path)) return;
    FAppsDLLHandle.reset(::LoadLibraryW(path.c_str()));
    if (!FAppsDLLHandle) return;
    libraryPath_ = path;
    // A missing export does not undo the binding: its entry stays null, and only calls to that
    // export are answered by Unavailable.
    for (std::size_t i = 0; i < kKwbExportCount; ++i) {
      exports_[i] =
          reinterpret_cast<void*>(::GetProcAddress(FAppsDLLHandle.get(), kExportNames[i]));
    }
  } catch (const std::exception&) {
    FAppsDLLHandle.reset();
    exports_.fill(nullptr);
  }
}

// BindKwbApi takes lock_ again while it is held here, so the lock must be re-entrant for its
// owning thread. Holding it throughout keeps Forget from emptying the table between the binding
// and the read.
void* TKWBExtInterface::Bound(KwbExport which) {
  std::lock_guard guard(lock_);
  if (!FAppsDLLHandle) BindKwbApi();
  return FAppsDLLHandle ? exports_[static_cast<std::size_t>(which)] : nullptr;
}

void TKWBExtInterface::Forget() {
  std::lock_guard guard(lock_);
  (void)FAppsDLLHandle.release();  // the library stays loaded: calls may still run in it
  exports_.fill(nullptr);
  libraryPath_.clear();
}

// The -1 matters to the queries below: GetKWBVersion takes any answer but 0 as failure and
// GetKWBGetTaxpayer any below 0, so both return nullopt without a library.
int TKWBExtInterface::Unavailable(KwbExport which) {
  return which == KwbExport::IsInsert || which == KwbExport::ExistApp ? 0 : -1;
}

std::optional<std::string> TKWBExtInterface::GetKWBVersion() {
  QueryBuffer buffer;
  // This export takes the address of the pointer, the taxpayer query the buffer itself. Forward
  // derives the function's signature from the argument types, so they must match the export
  // exactly. A fault in the library passes through to the caller as an exception.
  if (Forward(KwbExport::Version, &buffer.pointer) != 0) return std::nullopt;
  return buffer.Text();
}

std::optional<std::string> TKWBExtInterface::GetKWBGetTaxpayer() {
  QueryBuffer buffer;
  // A positive answer counts as success here, unlike in GetKWBVersion: an answer of 1 still
  // returns the text.
  if (Forward(KwbExport::GetTaxpayer, buffer.bytes.data()) < 0) return std::nullopt;
  return buffer.Text();
}

}  // namespace binders

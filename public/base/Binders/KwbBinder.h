#pragma once
// TKWBExtInterface: the binder of the sibling product's application API library. It finds the
// library (installed in the daemon's folder, on the product's removable disk or its mirror,
// beside or above the program, in the local mirror), loads it, resolves its exports by name
// and forwards calls to them; when no library can be found it starts the product's launcher.
// The main program binds once at creation and uses it for the hand-over checks and the
// product's insert/update event; the plug-in binds at its first call, forgets the library when
// a device comes or goes (the next call searches again) and calls it from job threads too.
//
// Threads: binding and forgetting are serialised by the binder's lock, which is never held
// while the library runs, so a library call that waits for the main thread (progress reports)
// cannot block a main-thread call of the binder. A disk scan may process the calling thread's
// messages while it waits for a disk to come up.
#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "Win/GuardedCall.h"
#include "Win/Handle.h"

namespace binders {

// The exports of the API library, in table order.
enum class KwbExport : int {
  SetAppRun,
  AppsInfo,
  AppsDBList,
  AppInitToLocal,
  AppRuning,
  AppReset,
  AppDataBack,
  AppDataRecover,
  PullOut,
  AppCABack,
  AppCARecover,
  AppWireless,
  AppWIFI,
  ControlShow,
  SpecBaseSynLoaclMirror,
  NeedBaseSync,
  STARZipUpdate,
  RunBsSoft,
  UDiskMonit,
  FiveSign,
  Version,
  UserDataPath,
  LocalAppPath,
  LocalMirrorPath,
  ChangCompanyInfo,
  CBSDevice,
  DataSyncToPub,
  LocalDBFileIndexAdd,
  DBRunMode,
  RunRepairTool,
  RemovableDisk,
  IsInsert,
  Startup,
  InsertUpdateEvent,
  ExistApp,
  AddApp,
  InstallApp,
  AppMirrorPath,
  AddTaxpayer,
  DelTaxpayer,
  GetTaxpayer,
  ModifyTaxpayer,
  ControlShowNew,
  Count
};
constexpr std::size_t kKwbExportCount = static_cast<std::size_t>(KwbExport::Count);
// The export's name in the library ("KWBSetAppRun", "GetKWBVersion", ...).
const char* KwbExportName(KwbExport which);

struct KwbLocations {
  std::wstring programFolder;     // with a trailing backslash
  std::wstring installedLibrary;  // "<system drive>:\Tamberk\CommonFiles\Wardmill\KWBAppAPI.dll"
  // The program's own places; the system drive is the system folder's.
  static KwbLocations ForProgram();
};

// How the binders of the main program and of the plug-in differ.
struct KwbBinderOptions {
  bool bindAtCreation = true;
  // The CD-ROM launcher fallback passes over a drive that holds "HDRealization.dll".
  bool skipHDRealizationCd = true;
  // Waits the given milliseconds for a disk that may still be coming up (processing the
  // thread's messages); nullptr sleeps.
  void (*settle)(DWORD milliseconds) = nullptr;
};

class TKWBExtInterface {
 public:
  explicit TKWBExtInterface(KwbLocations locations, KwbBinderOptions options = {});
  TKWBExtInterface(const TKWBExtInterface&) = delete;
  TKWBExtInterface& operator=(const TKWBExtInterface&) = delete;

  bool Loaded();
  std::wstring LibraryPath();

  // Calls the export with the arguments unchanged (binding first while unloaded); -1 when the
  // library or export is missing (0 for KWBIsInsert and KWBExistApp). A fault of the library
  // inside the call is stopped there, logged under the export's name and raised as
  // win::OutsideCallError, so that callers handle it as they handle the library's exceptions.
  // Any thread.
  template <typename... Args>
  int Forward(KwbExport which, Args... args) {
    using Fn = int(__stdcall*)(Args...);
    void* address = Bound(which);
    if (!address) return Unavailable(which);
    const Fn fn = reinterpret_cast<Fn>(address);
    return win::CallOutside(KwbExportName(which), [&] { return fn(args...); });
  }

  // The version KvList (ANSI) and the taxpayer KvList, read from 1,024-byte buffers that are
  // zero-terminated at their end before being read; nullopt when the call did not answer 0
  // (taxpayer: when it answered below 0).
  std::optional<std::string> GetKWBVersion();
  std::optional<std::string> GetKWBGetTaxpayer();
  int GetKWBInsertUpdateEvent() { return Forward(KwbExport::InsertUpdateEvent); }

  // Forgets the library without freeing it (calls running in it go on); the next call searches
  // and binds again.
  void Forget();

  // The library search (a path that exists, or "" after starting the launcher when found).
  std::wstring FindKwbApiLibrary();
  // The local mirror folder for the product on the disk ("" when none).
  std::wstring GetKwbMirrorPath();

 private:
  void BindKwbApi();
  void* Bound(KwbExport which);
  static int Unavailable(KwbExport which);
  std::wstring ProductDiskRoot();
  void StartLauncher();

  KwbLocations locations_;
  KwbBinderOptions options_;
  win::CriticalSection lock_;  // guards everything below
  win::UniqueModule FAppsDLLHandle;
  std::wstring libraryPath_;
  std::wstring FPublicBF;  // the product disk's root, cached while its KWBCore.dat exists
  std::array<void*, kKwbExportCount> exports_{};
};

}  // namespace binders

#pragma once
// TKWBExtInterface: the binder of the sibling product's application API library. It finds the
// library (installed in the daemon's folder, on the product's removable disk or its mirror,
// beside or above the program, in the local mirror), loads it, resolves its exports by name
// and forwards calls to them; when no library can be found it starts the product's launcher.
// The main program uses it for the hand-over checks (version, taxpayer file) and to arm the
// product's insert/update event in the sibling mode. Main thread only (a disk scan processes
// window messages while it waits).
#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Win/Handle.h"

namespace velmont::outside {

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
  // The program's own places.
  static KwbLocations ForProgram();
};

class TKWBExtInterface {
 public:
  // Binds once at creation.
  explicit TKWBExtInterface(KwbLocations locations);
  TKWBExtInterface(const TKWBExtInterface&) = delete;
  TKWBExtInterface& operator=(const TKWBExtInterface&) = delete;

  bool Loaded() const { return static_cast<bool>(FAppsDLLHandle); }
  const std::wstring& LibraryPath() const { return libraryPath_; }

  // Calls the export with the arguments unchanged (binding first while unloaded); -1 when the
  // library or export is missing (0 for KWBIsInsert and KWBExistApp).
  template <typename... Args>
  int Forward(KwbExport which, Args... args) {
    using Fn = int(__stdcall*)(Args...);
    void* address = Bound(which);
    if (!address) return Unavailable(which);
    return reinterpret_cast<Fn>(address)(args...);
  }

  // The version KvList (ANSI) and the taxpayer KvList, read from 1,024-byte buffers that are
  // zero-terminated at their end before being read; nullopt when the call did not answer 0
  // (taxpayer: when it answered below 0).
  std::optional<std::string> GetKWBVersion();
  std::optional<std::string> GetKWBGetTaxpayer();
  int GetKWBInsertUpdateEvent() { return Forward(KwbExport::InsertUpdateEvent); }

  // The library search (a path that exists, or "" after starting the launcher when found).
  std::wstring FindKwbApiLibrary();
  // The local mirror folder for the product on the disk ("" when none).
  std::wstring GetKwbMirrorPath();

 private:
  void BindKwbApi();
  void* Bound(KwbExport which);
  static int Unavailable(KwbExport which);
  std::wstring ProductDiskRoot();

  KwbLocations locations_;
  win::UniqueModule FAppsDLLHandle;
  std::wstring libraryPath_;
  std::wstring FPublicBF;  // the product disk's root, cached while its KWBCore.dat exists
  std::array<void*, kKwbExportCount> exports_{};
};

// The process's binder, made (and bound) on first use.
TKWBExtInterface& KwbExtInterface();

// Reads an INI value; false with the error text when the file is missing or cannot be read.
bool ReadIniValue(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                  std::wstring& value, std::wstring& error);

}  // namespace velmont::outside

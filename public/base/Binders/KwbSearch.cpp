// The sibling product's library search, its local mirror and its launcher.
#include <windows.h>
#include <shellapi.h>

#include <mutex>

#include "Binders/KwbBinder.h"
#include "Binders/KwbDevice.h"
#include "Binders/KwbFiles.h"
#include "Binders/KwbSearchRules.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "crypto/Md5.h"

namespace binders {
namespace {

using kwb::kProductFolder;

// The installed library must be at least this version.
const wchar_t kMinimumInstalledVersion[] = L"6.1.0";
// When the first disk scan found nothing at once, the disk may still be coming up.
constexpr DWORD kDiskSettleMs = 200;

std::wstring InProduct(const wchar_t* name) { return std::wstring(kProductFolder) + name; }

// "KWBLocalMirror\{<md5 of cpbm + zone + main>}\"
std::wstring MirrorFolderName(const kwb::MirrorKey& key) {
  const std::string codes = win::WideToAnsi(key.cpbm + key.zone + key.mainApp);
  return L"KWBLocalMirror\\{" + win::AnsiToWide(crypto::MD5DigestToHex(crypto::MD5String(codes))) +
         L"}\\";
}

// The first ready fixed drive that holds the key's mirror folder, + that folder; "" when none.
std::wstring FixedMirror(const kwb::MirrorKey& key) {
  const std::wstring folder = MirrorFolderName(key);
  const std::wstring drive = DriveHolding(DRIVE_FIXED, folder);
  return drive.empty() ? std::wstring() : drive + folder;
}

std::wstring CurrentFolder() {
  const std::wstring folder = win::FullPathName(L".");
  return folder.empty() || folder.back() == L'\\' ? folder : folder + L"\\";
}

}  // namespace

std::wstring TKWBExtInterface::ProductDiskRoot() {
  if (!FPublicBF.empty() && win::FileExists(FPublicBF + InProduct(L"KWBCore.dat"))) {
    return FPublicBF;
  }
  auto scan = [] {
    for (const std::wstring& root : ReadyDrives(DRIVE_REMOVABLE)) {
      if (win::FolderExists(root + kProductFolder) ||
          win::FileExists(root + InProduct(L"KWBCore.dat"))) {
        return root;
      }
    }
    return std::wstring();
  };
  const DWORD started = ::GetTickCount();
  std::wstring root = scan();
  if (root.empty() && ::GetTickCount() == started) {
    if (options_.settle) {
      options_.settle(kDiskSettleMs);
    } else {
      ::Sleep(kDiskSettleMs);
    }
    root = scan();
  }
  FPublicBF = root;
  return root;
}

std::wstring TKWBExtInterface::FindKwbApiLibrary() {
  std::lock_guard guard(lock_);
  // 1. Installed in the daemon's folder, recent enough.
  const std::wstring& installed = locations_.installedLibrary;
  if (win::FileExists(installed) &&
      kwb::CompareKwbVersion(ModuleFileVersion(installed), kMinimumInstalledVersion) >= 0) {
    return installed;
  }
  // 2. What the product disk names, then 3. beside the program and the folders above it. The
  // disk's relative place is taken in the working folder as an absolute path, so the system's
  // library search order plays no part.
  kwb::ProductDiskFacts disk;
  const std::wstring root = ProductDiskRoot();
  if (!root.empty()) {
    disk.found = true;
    disk.mirrorValue = IniValue(root + InProduct(L"KWBCore.dat"), L"mir", L"path");
    if (!disk.mirrorValue.empty()) {
      disk.fixedDrive = DriveHolding(DRIVE_FIXED, disk.mirrorValue + L"\\");
    } else {
      disk.cdromHoldsResFat = !DriveHolding(DRIVE_CDROM, L"ResFAT.dll").empty();
    }
  }
  for (const std::wstring& candidate :
       kwb::DiskAndProgramCandidates(disk, locations_.programFolder, CurrentFolder())) {
    if (win::FileExists(candidate)) return candidate;
  }
  // 4. The local mirror.
  for (const std::wstring& candidate : kwb::LocalMirrorCandidates(GetKwbMirrorPath())) {
    if (win::FileExists(candidate)) return candidate;
  }
  // 5. Nothing: the product's launcher, when there is one.
  StartLauncher();
  return {};
}

void TKWBExtInterface::StartLauncher() {
  std::wstring launcher;
  const std::wstring root = DriveHolding(DRIVE_REMOVABLE, InProduct(L"KWBLauncher.exe"));
  if (!root.empty()) {
    launcher = root + InProduct(L"KWBLauncher.exe");
  } else {
    for (const std::wstring& cd : ReadyDrives(DRIVE_CDROM)) {
      if (!win::FileExists(cd + L"ResFAT.dll")) continue;
      if (options_.skipHDRealizationCd && win::FileExists(cd + L"HDRealization.dll")) continue;
      launcher = cd + IniValue(cd + L"AUTORUN.INF", L"AutoRun", L"open");
      break;
    }
  }
  if (launcher.empty() || !win::FileExists(launcher)) return;
  const std::wstring folder = launcher.substr(0, launcher.find_last_of(L'\\') + 1);
  ::ShellExecuteW(nullptr, L"open", launcher.c_str(), nullptr, folder.c_str(), SW_HIDE);
}

std::wstring TKWBExtInterface::GetKwbMirrorPath() {
  const std::wstring disk = DriveHolding(DRIVE_REMOVABLE, InProduct(L"KWBStatic.cfg"));
  if (disk.empty()) return {};
  const std::wstring cfg = disk + InProduct(L"KWBStatic.cfg");
  kwb::MirrorFacts facts;
  facts.cpbm = IniValue(cfg, L"KWBInfo", L"Cpbm");
  facts.zone = IniValue(cfg, L"KWBInfo", L"ZoneCode");
  facts.mainApp = IniValue(cfg, L"KWBInfo", L"MainAppCpbm");
  facts.deviceHasOldValues = KwbDeviceLibrary().FileExists("Up4t5.ini");
  return kwb::ChooseLocalMirror(facts, &FixedMirror,
                                [&] { return ReadOldDeviceValues(locations_.programFolder); });
}

}  // namespace binders

// The sibling product's library search, its local mirror and its launcher.
#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "Binders/KwbAbi.h"
#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "crypto/Md5.h"
#include "framework/Application.h"
#include "logic/VersionRules.h"
#include "outside/Drives.h"
#include "outside/KwbBinder.h"

namespace velmont::outside {
namespace {

namespace kwb = binders::kwb;

const wchar_t kProduct[] = L"Carryledger\\";
const wchar_t kDiskLibrary[] = L"KWBAppSafeguard.dll";
// The installed library must be at least this version.
const wchar_t kMinimumInstalledVersion[] = L"6.1.0";
// Levels above the program's folder searched for the library.
constexpr int kFoldersAbove = 10;
// When the first disk scan found nothing at once, the disk may still be coming up.
constexpr DWORD kDiskSettleMs = 200;
// The product code the device's old mirror keys use.
const wchar_t kDevicePortalCode[] = L"07040100030000";

std::wstring Ini(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  std::wstring value, error;
  ReadIniValue(file, section, key, value, error);
  return value;
}

// The first ready drive of the type on which `relative` exists (a file, or a folder when it
// ends with "\"); "" when none.
std::wstring DriveHolding(UINT type, const std::wstring& relative) {
  for (const std::wstring& root : ReadyDrives(type)) {
    const std::wstring path = root + relative;
    const bool found = !relative.empty() && relative.back() == L'\\' ? win::FolderExists(path)
                                                                     : win::FileExists(path);
    if (found) return root;
  }
  return {};
}

// "KWBLocalMirror\{<md5 of cpbm + zone + main>}\"
std::wstring MirrorFolderName(const std::wstring& cpbm, const std::wstring& zone,
                              const std::wstring& mainApp) {
  const std::string key = win::WideToAnsi(cpbm + zone + mainApp);
  return L"KWBLocalMirror\\{" + win::AnsiToWide(crypto::MD5DigestToHex(crypto::MD5String(key))) +
         L"}\\";
}

// The first ready fixed drive that holds the mirror folder, + that folder; "" when none.
std::wstring FixedMirror(const std::wstring& cpbm, const std::wstring& zone,
                         const std::wstring& mainApp) {
  const std::wstring folder = MirrorFolderName(cpbm, zone, mainApp);
  const std::wstring drive = DriveHolding(DRIVE_FIXED, folder);
  return drive.empty() ? std::wstring() : drive + folder;
}

// The device library of the product disk, used for one query and freed again.
class DeviceLibrary {
 public:
  DeviceLibrary() {
    const std::wstring root =
        DriveHolding(DRIVE_REMOVABLE, std::wstring(kProduct) + L"UniqUDiskAPI.dll");
    if (root.empty()) return;
    module_.reset(::LoadLibraryW((root + kProduct + L"UniqUDiskAPI.dll").c_str()));
    if (!module_) return;
    auto init = Fn<kwb::OrvoInitFn>("Orvo_Init");
    auto select = Fn<kwb::OrvoSelectDeviceFn>("Orvo_SelectDevice");
    ready_ = init && select && init("", work_.data()) == 0;
    if (ready_) select(0, work_.data());
  }
  ~DeviceLibrary() {
    if (!ready_) return;
    if (auto free = Fn<kwb::OrvoFreeFn>("Orvo_Free")) free(work_.data());
  }
  bool FileExists(const char* name) {
    auto exists = Fn<kwb::OrvoFileIsExistFn>("Orvo_FileIsExist");
    std::uint8_t found = 0;
    return ready_ && exists && exists(name, &found, work_.data()) == 0 && found != 0;
  }
  bool ReadFile(const char* name, const std::string& destination) {
    auto read = Fn<kwb::OrvoReadFileFn>("Orvo_ReadFile");
    return ready_ && read && read(name, destination.c_str(), work_.data()) == 0;
  }

 private:
  template <typename F>
  F Fn(const char* name) {
    return module_
               ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module_.get(), name)))
               : nullptr;
  }
  win::UniqueModule module_;
  std::vector<unsigned char> work_ = std::vector<unsigned char>(kwb::kDeviceWorkBytes, 0);
  bool ready_ = false;
};

// The device's old zone code and main app code from its "Up4t5.ini", copied to the program's
// folder; read once per process.
struct OldDeviceValues {
  bool read = false;
  std::wstring zone, mainApp;
};

OldDeviceValues& OldValues(const std::wstring& programFolder) {
  static OldDeviceValues values;
  if (!values.read) {
    DeviceLibrary device;
    const std::wstring copy = programFolder + L"Up4t5.ini";
    if (device.FileExists("Up4t5.ini") && device.ReadFile("Up4t5.ini", win::WideToAnsi(copy))) {
      values.zone = Ini(copy, L"info", L"OldZoneCode");
      values.mainApp = Ini(copy, L"info", L"OldMainAppCpbm");
      values.read = true;
    }
  }
  return values;
}

void StartLauncher() {
  std::wstring launcher;
  const std::wstring root =
      DriveHolding(DRIVE_REMOVABLE, std::wstring(kProduct) + L"KWBLauncher.exe");
  if (!root.empty()) {
    launcher = root + kProduct + L"KWBLauncher.exe";
  } else {
    for (const std::wstring& cd : ReadyDrives(DRIVE_CDROM)) {
      if (!win::FileExists(cd + L"ResFAT.dll") || win::FileExists(cd + L"HDRealization.dll")) {
        continue;
      }
      launcher = cd + Ini(cd + L"AUTORUN.INF", L"AutoRun", L"open");
      break;
    }
  }
  if (launcher.empty() || !win::FileExists(launcher)) return;
  const std::wstring folder = launcher.substr(0, launcher.find_last_of(L'\\') + 1);
  ::ShellExecuteW(nullptr, L"open", launcher.c_str(), nullptr, folder.c_str(), SW_HIDE);
}

}  // namespace

bool ReadIniValue(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                  std::wstring& value, std::wstring& error) {
  value.clear();
  if (!win::FileExists(file)) {
    error = L"ini文件[" + file + L"]不存在，无法进行相关节点值的读取。";
    return false;
  }
  std::vector<wchar_t> buffer(4096);
  const DWORD n = ::GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer.data(),
                                             DWORD(buffer.size()), file.c_str());
  value.assign(buffer.data(), n);
  return true;
}

std::wstring TKWBExtInterface::ProductDiskRoot() {
  if (!FPublicBF.empty() && win::FileExists(FPublicBF + kProduct + L"KWBCore.dat")) {
    return FPublicBF;
  }
  auto scan = [] {
    for (const std::wstring& root : ReadyDrives(DRIVE_REMOVABLE)) {
      if (win::FolderExists(root + kProduct) || win::FileExists(root + kProduct + L"KWBCore.dat")) {
        return root;
      }
    }
    return std::wstring();
  };
  const DWORD started = ::GetTickCount();
  std::wstring root = scan();
  if (root.empty() && ::GetTickCount() == started) {
    framework::Application().ProcessMessagesFor(kDiskSettleMs);
    root = scan();
  }
  FPublicBF = root;
  return root;
}

std::wstring TKWBExtInterface::FindKwbApiLibrary() {
  // 1. Installed in the daemon's folder, recent enough.
  const std::wstring& installed = locations_.installedLibrary;
  if (win::FileExists(installed) &&
      logic::CompareKwbVersion(ModuleFileVersion(installed), kMinimumInstalledVersion) >= 0) {
    return installed;
  }
  // 2. The product disk's mirror. Only absolute places are tried: a library is never loaded
  // from the current folder.
  const std::wstring disk = ProductDiskRoot();
  if (!disk.empty()) {
    const std::wstring mirror = Ini(disk + kProduct + L"KWBCore.dat", L"mir", L"path");
    if (!mirror.empty()) {
      const std::wstring drive = DriveHolding(DRIVE_FIXED, mirror + L"\\");
      const std::wstring candidate = drive + mirror + L"\\" + kProduct + kDiskLibrary;
      if (!drive.empty() && win::FileExists(candidate)) return candidate;
    }
  }
  // 3. Beside the program and up to ten folders above it.
  std::wstring folder = locations_.programFolder;
  for (int n = 0; n <= kFoldersAbove && !folder.empty(); ++n) {
    for (const std::wstring& candidate :
         {folder + kProduct + kDiskLibrary, folder + kDiskLibrary}) {
      if (win::FileExists(candidate)) return candidate;
    }
    const std::wstring above = text::GetParentFolder(folder + L"x");
    if (above == folder) break;
    folder = above;
  }
  // 4. The local mirror.
  const std::wstring localMirror = GetKwbMirrorPath();
  if (!localMirror.empty()) {
    for (const std::wstring& candidate :
         {localMirror + kProduct + kDiskLibrary, localMirror + kDiskLibrary}) {
      if (win::FileExists(candidate)) return candidate;
    }
  }
  // 5. Nothing: the product's launcher, when there is one.
  StartLauncher();
  return {};
}

std::wstring TKWBExtInterface::GetKwbMirrorPath() {
  const std::wstring disk =
      DriveHolding(DRIVE_REMOVABLE, std::wstring(kProduct) + L"KWBStatic.cfg");
  if (disk.empty()) return {};
  const std::wstring cfg = disk + kProduct + L"KWBStatic.cfg";
  const std::wstring cpbm = Ini(cfg, L"KWBInfo", L"Cpbm");
  const std::wstring zone = Ini(cfg, L"KWBInfo", L"ZoneCode");
  const std::wstring mainApp = Ini(cfg, L"KWBInfo", L"MainAppCpbm");
  const bool device = DeviceLibrary().FileExists("Up4t5.ini");

  std::wstring mirror = FixedMirror(cpbm, zone, mainApp);
  const bool hebei = zone.rfind(L"13", 0) == 0;
  if (mirror.empty() && hebei && device) {
    mirror = FixedMirror(kDevicePortalCode, zone, mainApp);
    if (!mirror.empty()) mirror += L"Apps\\ZQPORTAL1.2_USB\\";
  }
  if (mirror.empty() && hebei && device) {
    mirror = FixedMirror(kDevicePortalCode, L"130013", mainApp);
    if (!mirror.empty()) mirror += L"Apps\\ZQPORTAL1.2_USB\\";
  }
  if (mirror.empty() && device) {
    const OldDeviceValues& old = OldValues(locations_.programFolder);
    mirror = FixedMirror(kDevicePortalCode, old.zone, old.mainApp);
    if (!mirror.empty()) {
      const bool guangdong = zone.rfind(L"44", 0) == 0 && zone.rfind(L"4403", 0) != 0;
      mirror += guangdong ? L"Apps\\ZQPORTALGD_USB\\" : L"Apps\\ZQPORTAL3.0_USB\\";
    }
  }
  return mirror;
}

}  // namespace velmont::outside

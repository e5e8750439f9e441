/*
 * Reads files from a removable device through a library stored on that device, by having the
 * library copy them to a local folder and parsing the copies as INI text. Opening loads the
 * library, initialises it and selects device 0; only then is ready_ set, and file calls fail
 * without it. All calls of one object share its work area. The two free functions each open the
 * device for a single read, one caching its result for the process and the other not.
 */
#include "Binders/KwbDevice.h"

#include <mutex>

#include "Binders/BindExport.h"
#include "Binders/KwbFiles.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/GuardedCall.h"

namespace binders {
namespace {

const wchar_t kDeviceLibrary[] = L"UniqUDiskAPI.dll";
const wchar_t kOldValuesFile[] = L"Up4t5.ini";
const wchar_t kIdFile[] = L"KWBID.DAT";

// No separator is inserted, so kProductFolder must bring its own.
std::wstring InProduct(const wchar_t* name) { return std::wstring(kwb::kProductFolder) + name; }

}  // namespace

KwbDeviceLibrary::KwbDeviceLibrary() {
  Open(DriveHolding(DRIVE_REMOVABLE, InProduct(kDeviceLibrary)));
}

KwbDeviceLibrary::KwbDeviceLibrary(const std::wstring& productRoot) { Open(productRoot); }

void KwbDeviceLibrary::Open(const std::wstring& productRoot) {
  if (productRoot.empty()) return;
  const std::wstring file = productRoot + InProduct(kDeviceLibrary);
  if (!win::FileExists(file)) return;
  module_.reset(::LoadLibraryW(file.c_str()));
  if (!module_) return;
  auto init = Fn<kwb::OrvoInitFn>("Orvo_Init");
  auto select = Fn<kwb::OrvoSelectDeviceFn>("Orvo_SelectDevice");
  unsigned char* work = work_.data();
  // The -1 stands in for a faulted call, so only a real answer of 0 goes on to the selection. That
  // step counts as done when the call returns, whatever it answers.
  ready_ = init && select &&
           win::CallOutsideOr("UniqUDiskAPI.Orvo_Init", -1, [&] { return init("", work); }) == 0;
  if (ready_) {
    ready_ = win::CallOutsideVoid("UniqUDiskAPI.Orvo_SelectDevice", [&] { select(0, work); });
  }
}

// The body runs before the members are destroyed, so the library and the work area still exist
// when Orvo_Free is called.
KwbDeviceLibrary::~KwbDeviceLibrary() {
  if (!ready_) return;
  unsigned char* work = work_.data();
  if (auto free = Fn<kwb::OrvoFreeFn>("Orvo_Free")) {
    win::CallOutsideVoid("UniqUDiskAPI.Orvo_Free", [&] { free(work); });
  }
}

template <typename F>
F KwbDeviceLibrary::Fn(const char* name) {
  F fn = nullptr;
  BindExport(module_.get(), name, fn);
  return fn;
}

bool KwbDeviceLibrary::FileExists(const char* name) {
  auto exists = Fn<kwb::OrvoFileIsExistFn>("Orvo_FileIsExist");
  if (!ready_ || !exists) return false;
  std::uint8_t found = 0;
  std::uint8_t* answer = &found;
  unsigned char* work = work_.data();
  // Two conditions must hold: the call answers 0 and the flag is set. An answer of 0 with found
  // still 0 means the file is absent.
  return win::CallOutsideOr("UniqUDiskAPI.Orvo_FileIsExist", -1,
                            [&] { return exists(name, answer, work); }) == 0 &&
         found != 0;
}

bool KwbDeviceLibrary::ReadFile(const char* name, const std::string& destination) {
  auto read = Fn<kwb::OrvoReadFileFn>("Orvo_ReadFile");
  if (!ready_ || !read) return false;
  const char* to = destination.c_str();
  unsigned char* work = work_.data();
  return win::CallOutsideOr("UniqUDiskAPI.Orvo_ReadFile", -1,
                            [&] { return read(name, to, work); }) == 0;
}

kwb::OldDeviceValues ReadOldDeviceValues(const std::wstring& programFolder) {
  static std::mutex lock;
  static bool read = false;
  static kwb::OldDeviceValues values;
  std::lock_guard guard(lock);
  // Only a successful copy is cached. With no device present the empty values are returned and the
  // next call tries again; after a success the device is not touched and programFolder no longer
  // matters. The lock is held during the device access, so concurrent callers wait for one read.
  if (!read) {
    KwbDeviceLibrary device;
    const std::wstring copy = programFolder + kOldValuesFile;
    const std::string name = win::WideToAnsi(kOldValuesFile);
    if (device.FileExists(name.c_str()) && device.ReadFile(name.c_str(), win::WideToAnsi(copy))) {
      values.zone = IniValue(copy, L"info", L"OldZoneCode");
      values.mainApp = IniValue(copy, L"info", L"OldMainAppCpbm");
      read = true;
    }
  }
  return values;
}

std::wstring ReadKwbDeviceId(const std::wstring& folder) {
  try {
    // An earlier copy is deleted first so that its GUID cannot be taken for this device's. The new
    // copy is deleted once read, and any failure gives an empty id.
    const std::wstring copy = folder + kIdFile;
    ::DeleteFileW(copy.c_str());
    std::wstring root = DriveHolding(DRIVE_REMOVABLE, InProduct(kDeviceLibrary));
    if (root.empty()) root = DriveHolding(DRIVE_REMOVABLE, kwb::kProductFolder);
    KwbDeviceLibrary device(root);
    const std::string name = win::WideToAnsi(kIdFile);
    std::wstring id;
    if (device.FileExists(name.c_str()) && device.ReadFile(name.c_str(), win::WideToAnsi(copy))) {
      id = IniValue(copy, L"KWB", L"GUID");
    }
    ::DeleteFileW(copy.c_str());
    return id;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace binders

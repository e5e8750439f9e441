#pragma once
// The sibling product's device library "UniqUDiskAPI.dll" in the product folder of its disk:
// files on the device are tested for and copied out through it, and the device's identifier is
// read from its "KWBID.DAT". The library is loaded for one use and freed again; a fault of the
// library in a call counts as that call failing. Any one thread at a time per object.
#include <windows.h>

#include <string>
#include <vector>

#include "Binders/KwbAbi.h"
#include "Binders/KwbSearchRules.h"
#include "Win/Handle.h"

namespace binders {

class KwbDeviceLibrary {
 public:
  // Loads the library of the first ready removable drive that has one and selects the device.
  KwbDeviceLibrary();
  // Loads the library in the product folder of `productRoot` ("E:\") when it is there.
  explicit KwbDeviceLibrary(const std::wstring& productRoot);
  // Ends the use of the device (the library is freed with the object).
  ~KwbDeviceLibrary();
  KwbDeviceLibrary(const KwbDeviceLibrary&) = delete;
  KwbDeviceLibrary& operator=(const KwbDeviceLibrary&) = delete;

  // Device failures, a fault of the library among them (logged), count as a missing file.
  bool FileExists(const char* name);
  // Copies the device's file to `destination` (an ANSI path).
  bool ReadFile(const char* name, const std::string& destination);

 private:
  void Open(const std::wstring& productRoot);
  template <typename F>
  F Fn(const char* name);
  win::UniqueModule module_;
  std::vector<unsigned char> work_ = std::vector<unsigned char>(kwb::kDeviceWorkBytes, 0);
  bool ready_ = false;
};

// The device's old codes from its "Up4t5.ini", copied out into `programFolder`; read once per
// process (empty while they could not be read).
kwb::OldDeviceValues ReadOldDeviceValues(const std::wstring& programFolder);

// The device's identifier: [KWB] GUID of its "KWBID.DAT", copied out into `folder` (with a
// trailing backslash) and deleted again (a copy left there before is deleted first). The device
// is the first ready removable drive with the device library or at least the product folder.
// "" when there is none, it has no such file or anything fails.
std::wstring ReadKwbDeviceId(const std::wstring& folder);

}  // namespace binders

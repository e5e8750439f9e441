#pragma once
// The rules of the sibling product's library search, shared by the main program's and the
// plug-in's binders: the product's version texts, the library files the search tries in order
// and the local-mirror keys it looks for in order. Pure code: builds natively too.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace binders::kwb {

// The product's folder on its disk, in a mirror and beside programs, and its API library there.
inline constexpr wchar_t kProductFolder[] = L"Carryledger\\";
inline constexpr wchar_t kDiskLibrary[] = L"KWBAppSafeguard.dll";
// Levels above the program's folder that are searched for the library.
inline constexpr int kFoldersAbove = 10;
// The product code of the device's portal mirrors.
inline constexpr wchar_t kDevicePortalCode[] = L"07040100030000";

struct KwbVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  auto operator<=>(const KwbVersion&) const = default;
};
// An optional leading "V" (any case) and exactly three "."-separated integers of 0 to 999 each;
// nullopt for anything else.
std::optional<KwbVersion> ParseKwbVersion(std::wstring_view text);
// Negative, 0 or positive as a < b, a == b, a > b, by the whole triplet (6.10.0 comes after
// 6.9.0); a text that is not a valid version is less than any valid one.
int CompareKwbVersion(std::wstring_view a, std::wstring_view b);

// What the search found out about the product disk.
struct ProductDiskFacts {
  bool found = false;        // a removable drive holds the product
  std::wstring mirrorValue;  // [mir] path of its KWBCore.dat
  std::wstring fixedDrive;   // root of the first ready fixed drive holding <mirrorValue>\, or ""
  bool cdromHoldsResFat = false;  // a ready CD-ROM drive holds "ResFAT.dll"
};

// The library files tried after the installed one, in order: the one the product disk names
// (its mirror on a fixed drive, or the product folder relative to `currentFolder` when no fixed
// drive holds the mirror or the disk names none and no product CD is in), then the program's
// folder and the folders above it. Folders carry a trailing backslash.
std::vector<std::wstring> DiskAndProgramCandidates(const ProductDiskFacts& disk,
                                                   const std::wstring& programFolder,
                                                   const std::wstring& currentFolder);
// The library files tried in the local mirror folder, in order.
std::vector<std::wstring> LocalMirrorCandidates(const std::wstring& mirrorFolder);

// A local mirror is named by the product's codes; a mirror that serves another product's portal
// is used through a sub-folder of it.
struct MirrorKey {
  std::wstring cpbm, zone, mainApp;
  std::wstring subFolder;  // appended to the folder found ("" for the product's own mirror)
  bool operator==(const MirrorKey&) const = default;
};
struct MirrorFacts {
  std::wstring cpbm, zone, mainApp;  // [KWBInfo] of the disk's KWBStatic.cfg
  bool deviceHasOldValues = false;   // the device holds "Up4t5.ini"
};
struct OldDeviceValues {
  std::wstring zone, mainApp;  // [info] OldZoneCode, OldMainAppCpbm of the device's Up4t5.ini
};
// The local mirror folder: the keys are looked up in order with `find` (the folder of the first
// ready fixed drive that holds the key's mirror, or "") until one is found; its sub-folder is
// appended. `oldValues` is asked only when the device's old codes are needed.
std::wstring ChooseLocalMirror(const MirrorFacts& facts,
                               const std::function<std::wstring(const MirrorKey&)>& find,
                               const std::function<OldDeviceValues()>& oldValues);

}  // namespace binders::kwb

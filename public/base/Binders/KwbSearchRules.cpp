/*
 * Orders version texts and decides where the library and its mirror are looked for, without
 * touching a disk itself. The candidate functions only build path strings, and the caller takes
 * the first one that exists, so the order of the insertions is the search priority.
 * ChooseLocalMirror reaches drives and device only through the two functions passed to it.
 */
#include "Binders/KwbSearchRules.h"

#include "Text/PathText.h"
#include "Text/ValueText.h"

namespace binders::kwb {
namespace {

// compare() clamps the range to the text, so a text shorter than the head, such as "1" against
// "13", is simply unequal.
bool StartsWith(const std::wstring& text, std::wstring_view head) {
  return text.compare(0, head.size(), head) == 0;
}

}  // namespace

std::optional<KwbVersion> ParseKwbVersion(std::wstring_view text) {
  if (!text.empty() && (text[0] == L'V' || text[0] == L'v')) text.remove_prefix(1);
  const auto parts = text::SplitOn(text, L'.');
  if (parts.size() != 3) return std::nullopt;
  int values[3];
  for (int i = 0; i < 3; ++i) {
    const auto v = text::ParseInt(parts[std::size_t(i)]);
    if (!v || *v < 0 || *v > 999) return std::nullopt;
    values[i] = *v;
  }
  return KwbVersion{values[0], values[1], values[2]};
}

int CompareKwbVersion(std::wstring_view a, std::wstring_view b) {
  const auto va = ParseKwbVersion(a);
  const auto vb = ParseKwbVersion(b);
  // With one valid side the difference gives its sign: valid against invalid is 1 - 0 = 1, and two
  // invalid texts compare equal. A library without a version text therefore falls below any valid
  // minimum.
  if (!va || !vb) return int(bool(va)) - int(bool(vb));
  return *va < *vb ? -1 : (*va == *vb ? 0 : 1);
}

std::vector<std::wstring> DiskAndProgramCandidates(const ProductDiskFacts& disk,
                                                   const std::wstring& programFolder,
                                                   const std::wstring& currentFolder) {
  std::vector<std::wstring> candidates;
  const std::wstring inProduct = std::wstring(kProductFolder) + kDiskLibrary;
  if (disk.found) {
    if (!disk.mirrorValue.empty() && !disk.fixedDrive.empty()) {
      // A mirror value "M" on "D:\" gives "D:\M\Carryledger\KWBAppSafeguard.dll".
      candidates.push_back(disk.fixedDrive + disk.mirrorValue + L"\\" + inProduct);
    } else if (!disk.mirrorValue.empty() || !disk.cdromHoldsResFat) {
      // Without a mirror value, a CD-ROM drive holding ResFAT.dll leaves the disk with no
      // candidate at all.
      candidates.push_back(currentFolder + inProduct);
    }
  }
  std::wstring folder = programFolder;
  // n = 0 is the program's own folder, so at most 11 folders with two candidates each are listed.
  for (int n = 0; n <= kFoldersAbove && !folder.empty(); ++n) {
    candidates.push_back(folder + inProduct);
    candidates.push_back(folder + kDiskLibrary);
    const std::wstring above = text::GetParentFolder(folder + L"x");
    // A parent equal to the folder itself ends the walk, so the same pair is not listed again.
    if (above == folder) break;
    folder = above;
  }
  return candidates;
}

std::vector<std::wstring> LocalMirrorCandidates(const std::wstring& mirrorFolder) {
  // With an empty folder the candidates would be relative paths, resolved against the working
  // folder.
  if (mirrorFolder.empty()) return {};
  return {mirrorFolder + kProductFolder + kDiskLibrary, mirrorFolder + kDiskLibrary};
}

std::wstring ChooseLocalMirror(const MirrorFacts& facts,
                               const std::function<std::wstring(const MirrorKey&)>& find,
                               const std::function<OldDeviceValues()>& oldValues) {
  const MirrorKey own{facts.cpbm, facts.zone, facts.mainApp, L""};
  auto tryKey = [&](const MirrorKey& key) {
    const std::wstring folder = find(key);
    // A miss must stay empty: with the sub-folder appended it would look like a hit and end the
    // search. Whether the sub-folder exists is not tested here.
    return folder.empty() ? folder : folder + key.subFolder;
  };
  std::wstring mirror = tryKey(own);
  const bool hebei = StartsWith(facts.zone, L"13") && facts.deviceHasOldValues;
  if (mirror.empty() && hebei) {
    mirror = tryKey({kDevicePortalCode, facts.zone, facts.mainApp, L"Apps\\ZQPORTAL1.2_USB\\"});
  }
  if (mirror.empty() && hebei) {
    // Same key as the attempt before, except that the zone is fixed to 130013.
    mirror = tryKey({kDevicePortalCode, L"130013", facts.mainApp, L"Apps\\ZQPORTAL1.2_USB\\"});
  }
  if (mirror.empty() && facts.deviceHasOldValues) {
    // Asked for only after the earlier keys failed, since it means reading a file from the device.
    const OldDeviceValues old = oldValues();
    // The disk's zone picks the sub-folder while the device's old codes pick the mirror: "4401"
    // takes the first sub-folder, "4403" the second.
    const bool guangdong = StartsWith(facts.zone, L"44") && !StartsWith(facts.zone, L"4403");
    mirror = tryKey({kDevicePortalCode, old.zone, old.mainApp,
                     guangdong ? L"Apps\\ZQPORTALGD_USB\\" : L"Apps\\ZQPORTAL3.0_USB\\"});
  }
  // A drive that came up while the device was asked (it takes a while) is looked at again.
  if (mirror.empty()) mirror = tryKey(own);
  return mirror;
}

}  // namespace binders::kwb

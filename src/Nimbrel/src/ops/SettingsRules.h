#pragma once
// The pure rules behind the operations object's settings: the area code's normal form and the
// choice of the download folder. No system calls, so they are tested natively.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::ops {

// Empty -> "000000"; 2 characters get "0000" appended, 4 characters "00"; others stay.
std::wstring NormaliseAreaCode(const std::wstring& code);

// The area code in the common INI file: SWJGDM (trimmed) of at least 6 characters gives
// `officeChars` characters from its second on (6 for pages, 4 for the usage-tracking module);
// otherwise Areacode (trimmed), when not empty.
std::optional<std::wstring> AreaCodeFromCommonIni(const std::wstring& swjgdm,
                                                  const std::wstring& areacode,
                                                  std::size_t officeChars = 6);

// A download folder needs 5 GiB free on its drive.
constexpr int64_t kDownloadRoomKiB = 5242880;
bool HasDownloadRoom(int64_t freeBytes);

struct DriveFacts {
  std::wstring root;       // "C:\"
  bool fixed = false;      // DRIVE_FIXED
  int64_t freeBytes = -1;  // bytes available to the caller; -1 unknown
  bool hasKQDownload = false;
};

struct DownloadDirFacts {
  std::wstring configured;  // the folder in installpath.ini ("" when none)
  bool configuredOnFixedDrive = false;
  int64_t configuredFreeBytes = -1;
  bool configuredExists = false;
  std::vector<DriveFacts> drives;  // in drive order
};

struct DownloadDirChoice {
  std::wstring folder;
  bool store = false;  // false: use it as it is; true: SetDownloadDir (writes installpath.ini)
};

// The download folder when none was set yet: the configured one on a fixed drive with room;
// else the first fixed drive's KQDownload folder with room; else the configured folder when it
// exists and the roomiest fixed drive has no room either; else that drive's KQDownload folder.
DownloadDirChoice ChooseDownloadDir(const DownloadDirFacts& facts);

}  // namespace nimbrel::ops

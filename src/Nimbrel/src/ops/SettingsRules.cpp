/*
 * Decides on settings from values the caller has already read, so results depend on the arguments
 * alone. The folder choice tries the candidates in a fixed order and also tells the caller whether
 * the result must be stored.
 */
#include "SettingsRules.h"

#include "Json/JsonText.h"

namespace nimbrel::ops {

std::wstring NormaliseAreaCode(const std::wstring& code) {
  if (code.empty()) return L"000000";
  if (code.size() == 2) return code + L"0000";
  if (code.size() == 4) return code + L"00";
  return code;
}

std::optional<std::wstring> AreaCodeFromCommonIni(const std::wstring& swjgdm,
                                                  const std::wstring& areacode,
                                                  std::size_t officeChars) {
  const std::wstring office(json::jsontext::TrimSpace(swjgdm));
  // The length test keeps position 1 in range; "A1234567" gives "123456" with the default count.
  if (office.size() >= 6) return office.substr(1, officeChars);
  const std::wstring area(json::jsontext::TrimSpace(areacode));
  if (area.empty()) return std::nullopt;
  return area;
}

bool HasDownloadRoom(int64_t freeBytes) {
  // Whole KiB are compared: 5368709120 bytes give 5242880 and pass, one byte less gives 5242879
  // and fails.
  return freeBytes >= 0 && freeBytes / 1024 >= kDownloadRoomKiB;
}

DownloadDirChoice ChooseDownloadDir(const DownloadDirFacts& facts) {
  const bool configuredUsable = !facts.configured.empty() && facts.configuredOnFixedDrive;
  if (configuredUsable && HasDownloadRoom(facts.configuredFreeBytes)) {
    return {facts.configured, false};
  }
  // A configured folder on a fixed drive that is merely short of room skips this search and goes
  // on to the roomiest drive.
  if (!configuredUsable) {
    for (const DriveFacts& d : facts.drives) {
      if (d.fixed && d.hasKQDownload && HasDownloadRoom(d.freeBytes)) {
        return {d.root + L"KQDownload", true};
      }
    }
  }
  const DriveFacts* roomiest = nullptr;
  for (const DriveFacts& d : facts.drives) {
    // Full drives and those of unknown space are left out; on a tie the earlier drive wins.
    if (d.fixed && d.freeBytes > 0 && (!roomiest || d.freeBytes > roomiest->freeBytes))
      roomiest = &d;
  }
  const std::wstring candidate = roomiest ? roomiest->root + L"KQDownload" : L"";
  const bool candidateHasRoom = roomiest && HasDownloadRoom(roomiest->freeBytes);
  // An empty configured text names no folder (it would stand for the host program's folder).
  if (!facts.configured.empty() && facts.configuredExists && !candidateHasRoom) {
    return {facts.configured, true};
  }
  return {candidate, true};
}

}  // namespace nimbrel::ops

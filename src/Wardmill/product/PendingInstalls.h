#pragma once
// Notes of the installations under way. An install folder's backup record lies beside the
// folder, where only the package's manifest leads; were the package gone, a half-installed
// folder would stay with its record and nothing would look at it again. So before a record is
// written the package entry is noted in the daemon's own folder (one note per install folder,
// named after it), and the note goes with the record. Every run looks at the notes that none
// of its packages led to.
//
// Beside them lie the notes of installations refused because a file of the install folder
// stayed held after the entry's main program had been ended: another program holds it, and
// ending the product again for the same installation would not let it go ahead.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wardmill {

struct Folders;

// The note of the install folder (without a trailing "\"), whether or not it exists.
std::wstring PendingNotePath(const Folders& folders, const std::wstring& installDir);
// The notes there are, full paths.
std::vector<std::wstring> PendingNotes(const Folders& folders);

// What a held-file note says: the installation (BackupPlan::InstallationOf) and the file of
// the install folder, relative to it, that another program held.
struct HeldFile {
  std::string installation;
  std::wstring relative;

  std::string Serialize() const;
  // nullopt for a text that is not a whole note.
  static std::optional<HeldFile> Parse(std::string_view bytes);
};
// The held-file note of the install folder (without a trailing "\"), whether or not it exists.
std::wstring HeldNotePath(const Folders& folders, const std::wstring& installDir);
// The held-file notes there are, full paths.
std::vector<std::wstring> HeldNotes(const Folders& folders);

}  // namespace wardmill

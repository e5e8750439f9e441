#pragma once
// Notes of the installations under way. An install folder's backup record lies beside the
// folder, where only the package's manifest leads; were the package gone, a half-installed
// folder would stay with its record and nothing would look at it again. So before a record is
// written the package entry is noted in the daemon's own folder (one note per install folder,
// named after it), and the note goes with the record. Every run looks at the notes that none
// of its packages led to.
#include <string>
#include <vector>

namespace wardmill {

struct Folders;

// The note of the install folder (without a trailing "\"), whether or not it exists.
std::wstring PendingNotePath(const Folders& folders, const std::wstring& installDir);
// The notes there are, full paths.
std::vector<std::wstring> PendingNotes(const Folders& folders);

}  // namespace wardmill

#pragma once
// The record of one installation's backup: which files of the install folder were saved, and
// which files and folders the installation adds. It is written whole once the backup is
// complete; while it lies in the backup folder, the install folder may be a mix of old and new
// files and the record says how to roll it back. Paths are relative to the install folder.
// Pure code.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wardmill {

struct BackupPlan {
  std::vector<std::wstring> saved;         // old copies lie in the backup's file folder
  std::vector<std::wstring> added;         // files that did not exist before
  std::vector<std::wstring> addedFolders;  // folders that did not exist, parents first

  std::string Serialize() const;
  // nullopt for a text that is not a complete record.
  static std::optional<BackupPlan> Parse(std::string_view bytes);
};

}  // namespace wardmill

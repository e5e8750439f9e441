#pragma once
// The record of one installation's backup: which installation it belongs to, which files of the
// install folder were saved, and which files and folders the installation adds. It is written
// whole once the backup is complete; while it lies in the backup folder, the install folder may
// be a mix of old and new files and the record says how to roll it back. Paths are relative to
// the install folder. Pure code.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wardmill {

struct BackupPlan {
  // Names the installation (package id and version) the record was written for: a record left
  // behind by another installation never rolls this one back.
  std::string installation;
  std::vector<std::wstring> saved;         // old copies lie in the backup's file folder
  std::vector<std::wstring> added;         // files that did not exist before
  std::vector<std::wstring> addedFolders;  // folders that did not exist, parents first
  // Added user configuration files with a fingerprint of the copy the installation brings
  // (one word, no blanks): one that differs when rolling back was changed by its user since.
  std::map<std::wstring, std::string> addedUserCfg;

  std::string Serialize() const;
  // nullopt for a text that is not a complete record.
  static std::optional<BackupPlan> Parse(std::string_view bytes);

  // The `installation` text of a package entry.
  static std::string InstallationOf(std::wstring_view pid, std::wstring_view version);
  // The content of the mark that says the installation's record is done with: the folder it
  // describes is whole again, and it must never roll anything back.
  static std::string DoneMark(std::string_view installation);
};

}  // namespace wardmill

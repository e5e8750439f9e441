#pragma once
// Installing one package entry: the archive's unpacked files are copied into the entry's
// install folder, with a backup of everything they replace, and the folder is rolled back to
// that backup when copying fails. The install folder is either left as it was or fully new.
//
// The backup folder (install folder + "_Backup\") holds the saved files below "files\" and the
// record "restore.plan" (BackupPlan), written once the saved files are on the disk. Once the
// folder is whole again (new, or old after a roll-back) the record is marked done ("done.mark"
// beside it) and then removed with the backup.
//
// The entry's main program is ended first, as it may hold its files without sharing them;
// not, though, while a file that stayed held the last time it was ended for this same
// installation is still held (PendingInstalls.h): another program holds it, the backup could
// not read it, and the installation is refused as it stands. A backup folder found then is
// settled before the backup: one whose record is marked done only
// could not be removed, and goes; one with a record of this same installation was left by an
// interrupted run, and the install folder is rolled back from it. One without a record never
// got as far as installing, and a record of another installation must not roll this one back:
// both are set aside under a stamped name, never deleted unseen.
//
// An installation counts as made only once its record can no longer roll the folder back
// (removed, or marked done): otherwise the repository is not told of the version, so that the
// roll-back a later run makes from the record leaves the folder as the repository says.
//
// Files that cannot be overwritten (a running program, a library another process has loaded)
// can still be renamed: installing and rolling back move them aside into the install folder +
// "_delete" and copy again. A user configuration file the installation added and its user
// changed since is moved aside there too, not deleted.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "manifest/InstallManifest.h"
#include "product/BackupPlan.h"
#include "product/PendingInstalls.h"
#include "util/MoveAside.h"

namespace wardmill {

class FileOps;
struct Folders;

// "%WinDrive%", "%WINDIR%" and "%SYSDIR%" replaced (case ignored, in that order).
std::wstring ExpandInstallMacros(const std::wstring& path, const Folders& folders);

class InstallProduct {
 public:
  InstallProduct(const Folders& folders, FileOps& files, std::shared_ptr<PackageBinding> item,
                 std::wstring sourceDir);

  // Expands the install folder; false when it is not an absolute path.
  bool ResolveInstallDir();
  // Expands the install folder and creates it when missing; false (logged) when it is not an
  // absolute path or cannot be created.
  bool PrepareInstallDir();
  // Backup, installation and, on failure, restore.
  bool RealInstall();
  // For an installation noted as under way that no package of this run led to (its package
  // is gone), after ResolveInstallDir: a record left by an interrupted run is logged and, when
  // every saved file is there, rolled back from; a done one is removed, and so is one of an
  // installation the repository records (`recorded`: it is told only of whole installations);
  // the note goes with the record.
  void SettleAbandoned(bool recorded);

  const std::wstring& InstallDir() const { return installDir_; }  // without a trailing "\"
  // The install folder as the manifest gives it (macros expanded), for the repository record.
  const std::wstring& RecordedDir() const { return recordedDir_; }
  std::wstring BackupDir() const { return installDir_ + L"_Backup\\"; }

 private:
  bool SettleLeftoverBackup();
  bool SetLeftoverAside();
  // Ends every process of the entry's main program, so that its files can be replaced; false
  // when one of them could not be ended.
  bool EndMainProgram();
  // The file (full path) that stayed held when the main program was last ended for this same
  // installation, while it is still held; nullopt otherwise.
  std::optional<std::wstring> HeldByAnotherProgram() const;
  // After a failed backup: notes the file it could not read because another program holds it.
  void NoteHeldFile();
  bool BackUpFiles();
  bool InstallFiles();
  // Copies over an existing file, moving it aside when it cannot be overwritten; when even
  // then the copy fails, the file moved aside goes back (the system's last error is the copy's).
  bool CopyOver(const std::wstring& from, const std::wstring& dest);
  AsideResult MoveAside(const std::wstring& file);
  // True when every file was put back. With `touched`, only the saved files the installation
  // began to replace are copied back (the others are as they were, and one that another
  // program holds open must not make the restore fail); without it, all of them. An added
  // folder that holds files the installation did not bring stays (logged).
  bool RestoreFiles(const BackupPlan& plan, const std::set<std::wstring>* touched = nullptr);
  bool RemoveAdded(const BackupPlan& plan, const std::wstring& relative);
  // Removes the backup after the install folder is whole again (old or new), marking its
  // record done first; false when the backup folder stays.
  bool RetireBackup(const BackupPlan& plan);
  bool RecordIsDone(const BackupPlan& plan) const;
  // The record is there and not marked done: it would roll the folder back.
  bool RecordStays(const BackupPlan& plan) const;
  // Deletes the record and the backup; what cannot be deleted is set aside. False when the
  // backup folder stays (a later backup must never find an earlier one's files or mark).
  bool RemoveRecord();
  // Moves the backup folder to a stamped name beside it, where no run reads it again.
  std::optional<std::wstring> MoveBackupAside();
  bool RestoreAndRetire(const BackupPlan& plan, const std::set<std::wstring>* touched = nullptr);

  std::vector<std::wstring> SourceFiles() const;
  std::wstring Relative(const std::wstring& sourceFile) const;
  std::wstring InstallPath(const std::wstring& relative) const;
  bool IsUserCfg(const std::wstring& dest);
  std::wstring PlanPath() const { return BackupDir() + L"restore.plan"; }
  std::wstring DonePath() const { return BackupDir() + L"done.mark"; }
  std::wstring NotePath() const { return PendingNotePath(folders_, installDir_); }
  std::wstring HeldNote() const { return HeldNotePath(folders_, installDir_); }
  // Removes a note (PendingInstalls.h) and the notes' folder once it is empty.
  void DropNote(const std::wstring& note);
  std::wstring SavedPath(const std::wstring& relative) const {
    return BackupDir() + L"files\\" + relative;
  }

  const Folders& folders_;
  FileOps& files_;
  std::shared_ptr<PackageBinding> item_;
  std::wstring sourceDir_;  // with a trailing "\"
  std::wstring installDir_;
  std::wstring recordedDir_;
  BackupPlan plan_;
  std::set<std::wstring> touched_;  // saved files the installation began to replace
  std::wstring heldFile_;  // relative; the file the backup could not read as another holds it
};

}  // namespace wardmill

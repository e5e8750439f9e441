#include "product/InstallProduct.h"

#include <windows.h>

#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FolderEntries.h"
#include "util/DaemonLog.h"
#include "util/FileOps.h"
#include "util/FileTree.h"
#include "util/Folders.h"
#include "util/MoveAside.h"
#include "util/Processes.h"

namespace wardmill {
namespace {

std::wstring Code(DWORD error) { return std::to_wstring(error); }

std::wstring ParentOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool IsAbsolute(const std::wstring& path) {
  return (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') ||
         (path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\');
}

std::wstring What(const std::exception& e) { return win::AnsiToWide(e.what()); }

// Size and last-write time of a file: an installed copy keeps both of its package file (the
// system's copy takes the time along), a user's edit changes them. "" when the file is missing.
std::string Fingerprint(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
  char text[40];
  std::snprintf(text, sizeof text, "%08lX%08lX-%08lX%08lX", data.nFileSizeHigh, data.nFileSizeLow,
                data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
  return text;
}

// Whether another program holds the file so that a copy cannot read it: the open a copy makes
// of its source meets a sharing violation.
bool HeldAgainstReading(const std::wstring& path) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD error = ::GetLastError();
  const win::UniqueFile file(handle);
  return !file && error == ERROR_SHARING_VIOLATION;
}

bool FolderIsEmpty(const std::wstring& folder) {
  bool empty = true;
  win::ForEachEntry(folder, [&](const WIN32_FIND_DATAW&) { return empty = false; });
  return empty;
}

}  // namespace

std::wstring ExpandInstallMacros(const std::wstring& path, const Folders& folders) {
  std::wstring out = ReplaceNoCase(path, L"%WinDrive%", folders.systemDrive);
  out = ReplaceNoCase(out, L"%WINDIR%", folders.windowsFolder);
  return ReplaceNoCase(out, L"%SYSDIR%", folders.systemFolder);
}

InstallProduct::InstallProduct(const Folders& folders, FileOps& files,
                               std::shared_ptr<PackageBinding> item, std::wstring sourceDir)
    : folders_(folders),
      files_(files),
      item_(std::move(item)),
      sourceDir_(WithTrailingBackslash(sourceDir)) {}

bool InstallProduct::ResolveInstallDir() {
  recordedDir_ = ExpandInstallMacros(item_->Path(), folders_);
  installDir_ = WithoutTrailingBackslash(recordedDir_);
  // A relative folder would be taken from the current folder, an empty one would be the
  // drive's root: neither is a place to install into.
  return IsAbsolute(installDir_ + L"\\");
}

bool InstallProduct::PrepareInstallDir() {
  if (!ResolveInstallDir()) {
    Log(Fmt(L"创建安装目录失败..path:%s LastErr:%d", {installDir_, Code(ERROR_BAD_PATHNAME)}));
    return false;
  }
  if (win::FolderExists(installDir_) || files_.CreateFolder(installDir_)) return true;
  Log(Fmt(L"创建安装目录失败..path:%s LastErr:%d", {installDir_, Code(::GetLastError())}));
  return false;
}

std::vector<std::wstring> InstallProduct::SourceFiles() const {
  std::vector<std::wstring> list;
  ListFiles(sourceDir_, list, L"*");
  return list;
}

std::wstring InstallProduct::Relative(const std::wstring& sourceFile) const {
  return sourceFile.substr(sourceDir_.size());
}

std::wstring InstallProduct::InstallPath(const std::wstring& relative) const {
  return installDir_ + L"\\" + relative;
}

bool InstallProduct::IsUserCfg(const std::wstring& dest) {
  return item_->IsUserCfg(dest, installDir_ + L"\\", CombinePath);
}

bool InstallProduct::RealInstall() {
  if (!PrepareInstallDir()) return false;
  // Ending the product again would not free a file another program holds: the installation
  // cannot go ahead, and the user keeps working.
  if (const auto held = HeldByAnotherProgram()) {
    Log(Fmt(L"文件被其他程序占用,不结束主程序,不安装[%s]", {*held}));
    return false;
  }
  // The running product may hold its files without sharing them: neither a roll-back nor the
  // backup could read them, and the product would never be updated.
  const bool ended = EndMainProgram();
  if (!SettleLeftoverBackup()) return false;
  if (!BackUpFiles()) {
    if (ended) NoteHeldFile();  // else the file may still be the main program's
    return false;
  }
  if (win::FileExists(HeldNote())) DropNote(HeldNote());  // every file could be read now
  bool result = false;
  try {
    result = InstallFiles();
  } catch (const std::exception& e) {
    Log(Fmt(L"end TInstallProduct.RealInstall err:%s", {What(e)}));
  }
  if (!result) {
    RestoreAndRetire(plan_, &touched_);
  } else if (!RetireBackup(plan_) && RecordStays(plan_)) {
    // Told of the version, the repository would keep it while a later run rolls the folder
    // back from the record: the entry would be skipped for good with the old files in place.
    Log(Fmt(L"备份记录无法完成或删除,不记录本次安装[%s]", {PlanPath()}));
    result = false;
  }
  return result;
}

std::optional<std::wstring> InstallProduct::HeldByAnotherProgram() const {
  if (!win::FileExists(HeldNote())) return std::nullopt;
  const std::optional<HeldFile> note = HeldFile::Parse(ReadFileText(HeldNote()));
  // A new package (another installation) tries once more.
  if (!note || note->installation != BackupPlan::InstallationOf(item_->Pid(), item_->Version())) {
    return std::nullopt;
  }
  const std::wstring path = InstallPath(note->relative);
  if (!HeldAgainstReading(path)) return std::nullopt;
  return path;
}

void InstallProduct::NoteHeldFile() {
  if (heldFile_.empty()) return;
  const HeldFile note{BackupPlan::InstallationOf(item_->Pid(), item_->Version()), heldFile_};
  Log(Fmt(L"主程序结束后文件仍被占用[%s]", {InstallPath(heldFile_)}));
  if (!files_.CreateFolder(folders_.PendingInstallsFolder()) ||
      !files_.WriteWhole(HeldNote(), note.Serialize())) {
    Log(Fmt(L"写入安装记录失败[%s],LastErr:%d", {HeldNote(), Code(::GetLastError())}));
  }
}

bool InstallProduct::RestoreAndRetire(const BackupPlan& plan,
                                      const std::set<std::wstring>* touched) {
  if (RestoreFiles(plan, touched)) return RetireBackup(plan);
  Log(Fmt(L"RestoreFiles 未能还原全部文件,保留备份目录[%s]", {BackupDir()}));
  return false;
}

bool InstallProduct::RetireBackup(const BackupPlan& plan) {
  // Marked done before it goes: a record that then cannot be removed must not roll back the
  // folder, whole again now, when the same installation runs once more.
  if (win::FileExists(PlanPath()) &&
      !files_.WriteWhole(DonePath(), BackupPlan::DoneMark(plan.installation))) {
    Log(Fmt(L"备份记录无法标记完成[%s],LastErr:%d", {DonePath(), Code(::GetLastError())}));
  }
  return RemoveRecord();
}

bool InstallProduct::RecordStays(const BackupPlan& plan) const {
  return win::FileExists(PlanPath()) && !RecordIsDone(plan);
}

bool InstallProduct::RecordIsDone(const BackupPlan& plan) const {
  return win::FileExists(DonePath()) &&
         ReadFileText(DonePath()) == BackupPlan::DoneMark(plan.installation);
}

bool InstallProduct::RemoveRecord() {
  // The record goes first: a backup without a record is never rolled back.
  if (win::FileExists(PlanPath()) && !files_.Delete(PlanPath())) {
    Log(Fmt(L"删除备份记录失败[%s],LastErr:%d", {PlanPath(), Code(::GetLastError())}));
  } else {
    files_.DeleteTree(BackupDir());
  }
  // Under another name what is left (the record among it) is never read again.
  if (win::FolderExists(BackupDir()) && !MoveBackupAside()) {
    Log(Fmt(L"备份目录无法移走[%s],LastErr:%d", {BackupDir(), Code(::GetLastError())}));
    return false;
  }
  DropNote(NotePath());
  return true;
}

void InstallProduct::DropNote(const std::wstring& note) {
  if (win::FileExists(note) && !files_.Delete(note)) return;
  files_.RemoveFolder(folders_.PendingInstallsFolder());  // only when it is empty
}

void InstallProduct::SettleAbandoned(bool recorded) {
  if (!win::FileExists(PlanPath())) {
    DropNote(NotePath());
    return;
  }
  const std::optional<BackupPlan> plan = BackupPlan::Parse(ReadFileText(PlanPath()));
  if (plan && RecordIsDone(*plan)) {
    RemoveRecord();
    return;
  }
  if (plan && recorded &&
      plan->installation == BackupPlan::InstallationOf(item_->Pid(), item_->Version())) {
    Log(Fmt(L"备份记录所属的安装已记入应用仓库,不按它还原[%s]", {PlanPath()}));
    RemoveRecord();
    return;
  }
  Log(Fmt(L"发现未完成的安装,其安装包已不在[%s]", {installDir_}));
  const bool whole = plan && std::all_of(plan->saved.begin(), plan->saved.end(),
                                         [&](const std::wstring& relative) {
                                           return win::FileExists(SavedPath(relative));
                                         });
  if (!whole) {
    Log(Fmt(L"备份不完整,无法还原[%s]", {BackupDir()}));
    return;
  }
  EndMainProgram();
  RestoreAndRetire(*plan);
}

std::optional<std::wstring> InstallProduct::MoveBackupAside() {
  const std::wstring aside = UniqueName(installDir_ + L"_Backup" + NowStamp(), L"");
  if (!files_.Move(WithoutTrailingBackslash(BackupDir()), aside)) return std::nullopt;
  return aside;
}

bool InstallProduct::SettleLeftoverBackup() {
  if (!win::FolderExists(BackupDir())) return true;
  std::optional<BackupPlan> plan;
  if (win::FileExists(PlanPath())) plan = BackupPlan::Parse(ReadFileText(PlanPath()));
  if (plan && RecordIsDone(*plan)) {
    // The folder is whole; only the record could not be removed when that installation ended.
    Log(Fmt(L"备份记录已完成,不按它还原[%s]", {PlanPath()}));
    return RemoveRecord();
  }
  if (plan && plan->installation == BackupPlan::InstallationOf(item_->Pid(), item_->Version())) {
    Log(Fmt(L"发现未完成的安装,按备份还原[%s]", {BackupDir()}));
    return RestoreAndRetire(*plan);
  }
  if (plan) Log(Fmt(L"备份记录不属于本次安装,不按它还原[%s]", {PlanPath()}));
  return SetLeftoverAside();
}

bool InstallProduct::SetLeftoverAside() {
  // Without a record of this installation there is nothing to roll back. Keep it, out of the way.
  if (const auto aside = MoveBackupAside()) {
    Log(Fmt(L"发现未完成的备份,已移至[%s]", {*aside}));
    return true;
  }
  Log(Fmt(L"发现未完成的备份,无法移走[%s],LastErr:%d", {BackupDir(), Code(::GetLastError())}));
  return false;
}

bool InstallProduct::BackUpFiles() {
  Log(L"begin TInstallProduct.BackUpFiles ");
  plan_ = {};
  heldFile_.clear();
  plan_.installation = BackupPlan::InstallationOf(item_->Pid(), item_->Version());
  bool ok = false;
  try {
    ok = files_.CreateFolder(BackupDir() + L"files");
    if (!ok) {
      Log(Fmt(L"创建目录[%s]失败,请检查,LastErr:%d", {BackupDir(), Code(::GetLastError())}));
    }
    std::set<std::wstring> knownFolders;  // folders of the install folder found or planned
    for (const auto& file : ok ? SourceFiles() : std::vector<std::wstring>()) {
      const std::wstring relative = Relative(file);
      const std::wstring dest = InstallPath(relative);
      if (!win::FileExists(dest)) {
        plan_.added.push_back(relative);
        if (IsUserCfg(dest)) plan_.addedUserCfg[relative] = Fingerprint(file);
        // Folders the installation will create, parents first.
        std::vector<std::wstring> missing;
        for (std::wstring rel = ParentOf(relative); !rel.empty(); rel = ParentOf(rel)) {
          if (knownFolders.count(rel)) break;
          knownFolders.insert(rel);
          if (win::FolderExists(InstallPath(rel))) break;
          missing.push_back(rel);
        }
        plan_.addedFolders.insert(plan_.addedFolders.end(), missing.rbegin(), missing.rend());
        continue;
      }
      if (IsUserCfg(dest)) continue;  // never touched by the installation
      const std::wstring saved = SavedPath(relative);
      if (!files_.CreateFolder(ParentOf(saved))) {
        Log(Fmt(L"创建目录[%s]失败,请检查,LastErr:%d", {ParentOf(saved), Code(::GetLastError())}));
        ok = false;
        break;
      }
      // The copy reaches the disk before the record that names it: a power cut after the
      // record must not leave an empty copy to restore.
      if (!files_.Copy(dest, saved) || !files_.Flush(saved)) {
        const DWORD error = ::GetLastError();
        // With the main program ended, a file still held is another program's to let go.
        if (HeldAgainstReading(dest)) heldFile_ = relative;
        ::SetLastError(error);
        Log(Fmt(L"拷贝文件失败,请检查[src:%s,dest:%s],请检查,LastErr:%d",
                {dest, saved, Code(::GetLastError())}));
        ok = false;
        break;
      }
      plan_.saved.push_back(relative);
    }
    // The note goes first: no record is ever without the note that leads a later run to it.
    if (ok && !(files_.CreateFolder(folders_.PendingInstallsFolder()) &&
                files_.WriteWhole(NotePath(), text::WideToUtf8(item_->AsString())))) {
      Log(Fmt(L"写入安装记录失败[%s],LastErr:%d", {NotePath(), Code(::GetLastError())}));
      ok = false;
    }
    if (ok && !files_.WriteWhole(PlanPath(), plan_.Serialize())) {
      Log(Fmt(L"写入备份记录失败[%s],LastErr:%d", {PlanPath(), Code(::GetLastError())}));
      ok = false;
    }
  } catch (const std::exception& e) {
    Log(L"TInstallProduct.BackUpFiles err :" + What(e));
    ok = false;
  }
  if (!ok) {
    // Nothing has been installed yet: the partial backup is of no use.
    Log(Fmt(L"备份不完整,不安装[%s]", {installDir_}));
    files_.DeleteTree(BackupDir());
    DropNote(NotePath());
  }
  Log(L"end TInstallProduct.BackUpFiles");
  return ok;
}

bool InstallProduct::InstallFiles() {
  Log(L"begin TInstallProduct.InstallFiles ");
  touched_.clear();
  bool ok = true;
  try {
    EndMainProgram();  // once more: a watchdog may have started it again during the backup
    std::set<std::wstring> knownFolders;  // folders found or made, asked about once
    for (const auto& file : SourceFiles()) {
      const std::wstring dest = InstallPath(Relative(file));
      bool copied = false;
      if (win::FileExists(dest)) {
        if (IsUserCfg(dest)) continue;
        touched_.insert(Relative(file));
        copied = CopyOver(file, dest);
      } else {
        const std::wstring folder = ParentOf(dest);
        if (!knownFolders.count(folder)) {
          if (!win::FolderExists(folder) && !files_.CreateFolder(folder)) {
            Log(Fmt(L"创建目录[%s]失败,请检查,LastErr:%d", {folder, Code(::GetLastError())}));
            ok = false;
            break;
          }
          knownFolders.insert(folder);
        }
        copied = files_.Copy(file, dest);
      }
      // The new copy reaches the disk before the backup record goes and the repository records
      // the version: after a power cut it must not be short with nothing left to roll it back.
      if (copied && files_.Flush(dest)) continue;
      Log(Fmt(L"拷贝文件失败,请检查[src:%s,dest:%s],请检查,LastErr:%d",
              {file, dest, Code(::GetLastError())}));
      ok = false;
      break;
    }
  } catch (const std::exception& e) {
    Log(L"TInstallProduct.InstallFiles err :" + What(e));
    ok = false;
  }
  Log(L"end TInstallProduct.InstallFiles");
  return ok;
}

bool InstallProduct::EndMainProgram() {
  const std::wstring main = item_->Main();
  const auto program = CombinePath(installDir_ + L"\\", main);
  const bool ended = program && KillAllProcessByFile(*program).ok;
  Log(L"KillAllProcessByFileName: " + installDir_ + L"\\" + main);
  return ended;
}

AsideResult InstallProduct::MoveAside(const std::wstring& file) {
  return MoveFileToDeletedDir(files_, file, installDir_ + L"_delete",
                              L"MoveFile Fail, [src:%s,dest:%s] LastErr:%d");
}

bool InstallProduct::CopyOver(const std::wstring& from, const std::wstring& dest) {
  files_.SetNormal(dest);
  if (files_.Copy(from, dest)) return true;
  const AsideResult aside = MoveAside(dest);
  if (files_.Copy(from, dest)) return true;
  const DWORD error = ::GetLastError();
  // No gap where the file was.
  if (aside.ok && !aside.asidePath.empty() && !win::FileExists(dest)) {
    files_.Move(aside.asidePath, dest);
  }
  ::SetLastError(error);
  return false;
}

bool InstallProduct::RestoreFiles(const BackupPlan& plan, const std::set<std::wstring>* touched) {
  Log(L"begin TInstallProduct.RestoreFiles ");
  bool whole = true;
  try {
    for (const auto& relative : plan.saved) {
      if (touched && !touched->count(relative)) continue;
      const std::wstring dest = InstallPath(relative);
      const std::wstring saved = SavedPath(relative);
      if (!win::FolderExists(ParentOf(dest))) files_.CreateFolder(ParentOf(dest));
      const bool copied = win::FileExists(dest) ? CopyOver(saved, dest) : files_.Copy(saved, dest);
      // On the disk before the record goes, as the installation's own copies.
      if (copied && files_.Flush(dest)) continue;
      Log(Fmt(L"RestoreFiles 拷贝文件失败,可能该文件正在被占用,可忽略[src:%s,dest:%s],LastErr:%d",
              {saved, dest, Code(::GetLastError())}));
      whole = false;
    }
    for (const auto& relative : plan.added) whole = RemoveAdded(plan, relative) && whole;
    for (auto it = plan.addedFolders.rbegin(); it != plan.addedFolders.rend(); ++it) {
      const std::wstring folder = InstallPath(*it);
      if (!win::FolderExists(folder)) continue;
      if (!FolderIsEmpty(folder)) {
        // Files put there since (by the product or its user) are not the installation's to
        // take back, and must not keep the roll-back from ever counting as whole.
        Log(Fmt(L"RestoreFiles 新增目录不为空,保留[%s]", {folder}));
        continue;
      }
      if (!files_.RemoveFolder(folder)) {
        Log(Fmt(L"RestoreFiles 删除新增目录失败[%s],LastErr:%d", {folder, Code(::GetLastError())}));
        whole = false;
      }
    }
  } catch (const std::exception& e) {
    Log(L"TInstallProduct.RestoreFiles err :" + What(e));
    whole = false;
  }
  Log(L"end TInstallProduct.RestoreFiles");
  return whole;
}

bool InstallProduct::RemoveAdded(const BackupPlan& plan, const std::wstring& relative) {
  const std::wstring dest = InstallPath(relative);
  if (!win::FileExists(dest)) return true;
  const auto userCfg = plan.addedUserCfg.find(relative);
  if (userCfg != plan.addedUserCfg.end() && Fingerprint(dest) != userCfg->second) {
    // Changed by its user since the installation brought it: theirs, kept aside.
    const AsideResult aside = MoveAside(dest);
    if (aside.ok) Log(Fmt(L"RestoreFiles 用户配置文件已修改,移至[%s]", {aside.asidePath}));
    return aside.ok;
  }
  files_.SetNormal(dest);
  if (files_.Delete(dest)) return true;
  const DWORD error = ::GetLastError();
  // A file that cannot be deleted (a running program) can still be moved out of the folder.
  if (MoveAside(dest).ok) return true;
  Log(Fmt(L"RestoreFiles 删除新增文件失败[%s],LastErr:%d", {dest, Code(error)}));
  return false;
}

}  // namespace wardmill

/*
 * Replaces the service folder's files with those of an unpacked package and then refreshes the
 * important-files folder. The source and target folders must be set first, without a trailing
 * backslash; InitDiff then lists the package files and pairs each destination with its source.
 * Callers can ask IsInReplaceMap what is about to change and free those files before UpdateAll
 * works through the pairs. A file moved out of the way is put back if its successor cannot be
 * copied. The pre-download version file is likewise set aside while the important files are
 * copied, and a leftover from an interrupted run can be restored separately.
 */
#include "servicefolder/UpdateFilesMgr.h"

#include <set>

#include <windows.h>

#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "util/DaemonLog.h"
#include "util/FileOps.h"
#include "util/FileTree.h"
#include "util/Folders.h"
#include "util/Ini.h"
#include "util/MoveAside.h"
#include "util/Processes.h"
#include "util/Version.h"

namespace wardmill {
namespace {

// Service-folder files that hold the machine's own settings: kept when they exist.
constexpr const wchar_t* kKeptFiles[] = {L"ZQService.cfg", L"KQService.cfg"};

std::wstring Code(DWORD error) { return std::to_wstring(error); }

}  // namespace

UpdateFilesMgr::UpdateFilesMgr(const Folders& folders, FileOps& files)
    : folders_(folders), files_(files) {}

bool UpdateFilesMgr::InitDiff() { return BuildFileList() && InitMD5DiffFiles(); }

// Compares whole upper-cased paths, so the caller must spell the path as InitMD5DiffFiles builds
// it: the target folder plus the part below "ZQEnvUpdate".
bool UpdateFilesMgr::IsInReplaceMap(const std::wstring& path) const {
  return replaceKeys_.count(UpperText(path)) != 0;
}

bool UpdateFilesMgr::UpdateAll() { return UpdateZQServiceFiles() && UpdateImportantFiles(); }

bool UpdateFilesMgr::BuildFileList() {
  if (!win::FolderExists(sourceDir_)) return false;
  std::vector<std::wstring> files;
  ListFiles(sourceDir_, files, L"*");
  const std::wstring packageFolder = UpperText(sourceDir_ + L"\\ZQEnvUpdate\\");
  for (const auto& file : files) {
    const std::wstring key = UpperText(file);
    // Files outside "ZQEnvUpdate", such as a manifest at the top of the archive, are not for the
    // service folder.
    if (key.find(packageFolder) == std::wstring::npos) continue;
    // The list is not cleared between calls; the key set keeps a second InitDiff for the next
    // manifest entry from listing a file twice.
    if (fileKeys_.insert(key).second) fileList_.push_back(file);
  }
  return true;
}

// Compares no contents: every listed file is due for replacement, except a kept settings file that
// already exists at its destination.
bool UpdateFilesMgr::InitMD5DiffFiles() {
  replace_.clear();
  replaceKeys_.clear();
  const std::wstring from = sourceDir_ + L"\\ZQEnvUpdate";
  const std::wstring fromKey = UpperText(from);
  std::set<std::wstring> knownFolders;  // found or made, asked about once
  std::wstring name, dest;
  try {
    for (const auto& file : fileList_) {
      name = file;
      const size_t at = UpperText(file).find(fromKey);
      // With source "C:\T" and target "C:\S", "C:\T\ZQEnvUpdate\sub\a.dll" becomes
      // "C:\S\sub\a.dll". The position is found in the upper-cased text but cuts the original,
      // which keeps the file's own spelling.
      dest = at == std::wstring::npos
                 ? file
                 : file.substr(0, at) + targetDir_ + file.substr(at + from.size());
      bool kept = false;
      for (const wchar_t* k : kKeptFiles) {
        kept = kept || win::WideEqualsNoCase(text::FileNameOf(dest), k);
      }
      if (kept && win::FileExists(dest)) continue;
      const std::wstring folder = dest.substr(0, dest.find_last_of(L'\\'));
      if (knownFolders.insert(folder).second && !win::FolderExists(folder))
        files_.CreateFolder(folder);
      if (replaceKeys_.insert(UpperText(dest)).second) replace_.emplace_back(dest, file);
    }
  } catch (const std::exception&) {
    Log(Fmt(L"initMD5DiffFiles Fail, [src:%s,dest:%s]", {name, dest}));
    return false;
  }
  return true;
}

bool UpdateFilesMgr::UpdateZQServiceFiles() {
  const std::wstring loader = WithTrailingBackslash(targetDir_) + L"ZQEnvPluginloader.exe";
  DWORD processId = 0;
  Log(Fmt(FindProcessByPath(loader, processId) ? L"Process %s Exist. " : L"Process %s Not Exist. ",
          {loader}));
  const std::wstring aside = targetDir_ + L"\\_DeleteFiles";
  // The first failure ends the loop. Files replaced before it stay replaced, while the file at
  // fault gets its old version back if one was moved aside.
  for (const auto& [dest, source] : replace_) {
    const AsideResult moved =
        MoveFileToDeletedDir(files_, dest, aside, L"MoveFile Fail, [src:%s,dest:%s]");
    if (!moved.ok) {
      Log(Fmt(L"MoveFileToDeletedDir Fail, [ destFile:%s,sDeletFileDir:%s ,LastError:%d ]",
              {dest, aside, Code(::GetLastError())}));
      return false;
    }
    if (!files_.Copy(source, dest)) {
      Log(Fmt(L"UpdateZQServiceFiles Fail, [ src:%s,dest:%s ,LastError:%d ]",
              {source, dest, Code(::GetLastError())}));
      // The service folder keeps the old file under its own name, never a gap.
      if (!moved.asidePath.empty()) {
        files_.Delete(dest);  // a partly written copy
        if (!files_.Move(moved.asidePath, dest)) {
          Log(Fmt(L"MoveFile Fail, [src:%s,dest:%s]", {moved.asidePath, dest}));
        }
      }
      return false;
    }
  }
  return true;
}

bool UpdateFilesMgr::ImportantFilesNewer(const std::wstring& src, const std::wstring& dest) const {
  const std::wstring a =
      IniRead(src + L"\\" + kImportantVersionFile, L"Update", L"Version", L"").value;
  const std::wstring b =
      IniRead(dest + L"\\" + kImportantVersionFile, L"Update", L"Version", L"").value;
  // A package that names no version never replaces anything, whereas a destination without one
  // accepts any named version. With 1.2 installed and 1.3 in the package, IsNewer("1.2", "1.3")
  // decides for the copy.
  if (a.empty()) return false;
  return NormalizeVersion(b).empty() || IsNewer(b, a);
}

std::wstring UpdateFilesMgr::PreDownloadVersionFile(const std::wstring& serviceFolder) {
  const std::wstring cfg = WithTrailingBackslash(serviceFolder) + L"PreDownload.cfg";
  if (!win::FileExists(cfg)) return {};
  const std::wstring pid = IniRead(cfg, L"PreDownload", L"PID", L"").value;
  const std::wstring ver = IniRead(cfg, L"PreDownload", L"PreDownloadVer", L"").value;
  const auto path = CombinePath(WithTrailingBackslash(serviceFolder), ver);
  if (!path) return {};
  // The placeholder is filled in after the path is joined: "data\[PID].ini" with PID 7 gives
  // "data\7.ini" below the service folder.
  return ReplaceNoCase(*path, L"[PID]", pid);
}

// Rebuilds the name from the extension, so "7.~tmp" returns as "7.ini". An ".ini" that the copy
// brought in is deleted first, which lets the local record win.
void UpdateFilesMgr::PutBackVersionFile(const std::wstring& setAside) {
  if (setAside.empty() || !win::FileExists(setAside)) return;
  const std::wstring back = ChangeExtension(setAside, L".ini");
  if (win::FileExists(back)) {
    files_.SetNormal(back);
    files_.Delete(back);
  }
  files_.Move(setAside, back);
}

void UpdateFilesMgr::PutBackLeftoverVersionFile() {
  // Taken from folders_ because Run calls this before any target folder has been set.
  const std::wstring versionFile = PreDownloadVersionFile(folders_.ServiceFolder());
  if (versionFile.empty()) return;
  const std::wstring setAside = ChangeExtension(versionFile, L".~tmp");
  if (!win::FileExists(setAside)) return;
  Log(Fmt(L"发现上次更新移开的预下载版本文件,放回[%s]", {setAside}));
  PutBackVersionFile(setAside);
}

bool UpdateFilesMgr::UpdateImportantFiles() {
  Log(L"开始进入 UpdateImportantFiles ...");
  const std::wstring src = sourceDir_ + L"\\" + folders_.importantName;
  const std::wstring dest = folders_.ImportantFolder();
  if (!win::FolderExists(src)) return true;
  Log(L"当前判断是否需要更新Tamberk重要目录...");
  if (!ImportantFilesNewer(src, dest)) return true;
  Log(L"当前需要更新Tamberk重要目录成功...");
  // Ended before copying, since a running program would hold its own file. Failure here returns
  // false, so the version stays unrecorded and the update is tried again.
  const KillResult killed = KillAllProcessByFile(dest + L"\\Tamberkbgup.exe");
  if (!killed.ok) {
    Log(killed.error);
    return false;
  }

  // The locally recorded pre-download version survives the copy.
  const std::wstring versionFile = PreDownloadVersionFile(targetDir_);
  std::wstring setAside;
  if (!versionFile.empty() && win::FileExists(versionFile)) {
    const std::wstring tmp = ChangeExtension(versionFile, L".~tmp");
    if (win::FileExists(tmp)) {
      files_.SetNormal(tmp);
      files_.Delete(tmp);
    }
    // If the move fails, setAside stays empty and PutBackVersionFile does nothing.
    if (files_.Move(versionFile, tmp)) setAside = tmp;
  }

  // The version file goes last, and only after everything else arrived: a copy cut short
  // leaves the old version, so that a later package copies again. A file that cannot be
  // copied (held by a program) is logged and passed over: it must not fail the service
  // folder's update, which would stop and replace the services on every run.
  const std::wstring srcVersion = src + L"\\" + kImportantVersionFile;
  std::vector<std::wstring> failed = CopyTree(src, dest, {srcVersion});
  if (failed.empty() && win::FileExists(srcVersion) &&
      !files_.Copy(srcVersion, dest + L"\\" + kImportantVersionFile)) {
    failed.push_back(srcVersion);
  }
  for (const auto& file : failed) {
    Log(Fmt(L"UpdateImportantFiles 拷贝文件失败[%s]", {file}));
  }

  // Runs even when some files failed to copy, so the local version file is not left under its
  // temporary name.
  PutBackVersionFile(setAside);
  Log(L"结束进入 UpdateImportantFiles ...");
  return true;
}

}  // namespace wardmill

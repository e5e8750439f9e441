#include "run/SelfDeploy.h"

#include <windows.h>

#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "util/DaemonLog.h"
#include "util/FileOps.h"
#include "util/Folders.h"
#include "util/Ini.h"
#include "util/MoveAside.h"
#include "util/Version.h"

namespace wardmill {
namespace {

std::wstring DaemonVersion(const std::wstring& folder) {
  return IniRead(folder + L"Version", L"Wardmill", L"Ver", L"").value;
}

}  // namespace

bool CopyToCommonFolder(const Folders& folders, FileOps& files, const std::wstring& file) {
  const std::wstring shared = folders.SharedProgramFolder();
  const size_t slash = file.find_last_of(L'\\');
  if (UpperText(file.substr(0, slash + 1)) == UpperText(shared)) return true;
  files.CreateFolder(shared);
  const std::wstring target = shared + text::FileNameOf(file);
  if (files.Copy(file, target)) return true;

  files.SetNormal(target);
  const AsideResult aside = MoveFileToDeletedDir(files, target, shared + L"_DeleteFiles\\",
                                                 L"MoveFile Fail, [src:%s,dest:%s]");
  if (files.Copy(file, target)) return true;
  const DWORD error = ::GetLastError();
  Log(Fmt(L"CopyToCommonFolder Fail [src:%s,dest:%s,LastError:%d]",
          {file, target, std::to_wstring(error)}));
  // The shared folder keeps the daemon it had rather than none.
  if (aside.ok && !aside.asidePath.empty()) {
    files.Delete(target);
    files.Move(aside.asidePath, target);
  }
  return false;
}

bool SelfDeploy(const Folders& folders, FileOps& files) {
  const std::wstring local = NormalizeVersion(DaemonVersion(folders.ProgramFolder()));
  if (local.empty()) return true;
  const std::wstring shared = NormalizeVersion(DaemonVersion(folders.SharedProgramFolder()));
  if (!shared.empty() && local <= shared) return true;
  // The version file follows the program only: a shared "Version" that names a program the
  // folder does not hold would stop every later deployment.
  return CopyToCommonFolder(folders, files, folders.programPath) &&
         CopyToCommonFolder(folders, files, folders.ProgramFolder() + L"Version");
}

}  // namespace wardmill

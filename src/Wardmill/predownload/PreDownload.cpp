/*
 * Switches the pre-download program on or off as the request says, working on the service folder's
 * configuration file. Switching on registers the program with the keeper library, makes the
 * configured paths absolute, records the client from those paths and sets the enable flag last.
 * Switching off unregisters it and clears the flag. Exceptions are logged and do not reach the
 * caller.
 */
#include "predownload/PreDownload.h"

#include <windows.h>

#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "predownload/ClientInfoMgr.h"
#include "predownload/KeeperBinder.h"
#include "util/DaemonLog.h"
#include "util/Folders.h"
#include "util/Ini.h"

namespace wardmill {

void ConvertPathToAbsolut(const std::wstring& file, const std::wstring& section,
                          const std::wstring& key, bool replacePid, const std::wstring& pid,
                          const std::wstring& base) {
  try {
    std::wstring value = IniRead(file, section, key, L"").value;
    // A missing or empty value stays as it is; joining it would store the bare base folder as a
    // path.
    if (value.empty()) return;
    // Replaced before the join: "[PID]\v.ini" with pid P1 becomes "P1\v.ini", which is then joined
    // to the base.
    if (replacePid) value = ReplaceNoCase(value, L"[PID]", pid);
    const std::optional<std::wstring> absolute = CombinePath(base, value);
    if (!absolute) {
      Log(Fmt(L"ConvertPathToAbsolut File: [aFile:%s,aSection:%s,akey:%s,aBasePath:%s,Err:%s]",
              {file, section, key, base, L"path too long"}));
      return;
    }
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The attributes were reset just before because a read-only file would refuse this write.
    IniWrite(file, section, key, *absolute);
  } catch (const std::exception& e) {
    Log(Fmt(L"ConvertPathToAbsolut File: [aFile:%s,aSection:%s,akey:%s,aBasePath:%s,Err:%s]",
            {file, section, key, base, win::AnsiToWide(e.what())}));
  }
}

void WriteZqServiceCfg(const Folders& folders, const PreDownloadRequest& request,
                       const std::function<KeeperBinder&()>& keeper) {
  const std::wstring program = folders.KeeperProgram();
  const std::wstring cfg = folders.ServiceFolder() + L"PreDownload.cfg";
  if (!win::FileExists(program) || !win::FileExists(cfg)) return;
  try {
    // Values other than "1" and "2" change nothing, and the keeper is not even asked for.
    if (request.predownInstall == L"1") {
      // The keeper gets a default id when PID is missing, while the path conversion below works
      // with an empty one. The steps go on whatever the keeper answers.
      keeper().Register(program, IniRead(cfg, L"PreDownload", L"PID", L"PreDownloadID").value);
      const std::wstring pid = IniRead(cfg, L"PreDownload", L"PID", L"").value;
      const std::wstring base = folders.ServiceFolder();
      // Must precede RegisterPreDownloadClient, which reads PreDownloadPath and PreDownloadVer
      // back from this file and stores them as the client's path and version file.
      ConvertPathToAbsolut(cfg, L"PreDownload", L"PreDownloadPath", true, pid, base);
      ConvertPathToAbsolut(cfg, L"PreDownload", L"PreDownloadVer", true, pid, base);
      ConvertPathToAbsolut(cfg, L"PreDownload", L"SevRegUpdatePath", false, pid, base);
      RegisterPreDownloadClient(folders);
      if (request.predownloadRunAtOnce == L"1") {
        ForceDirs(folders.ImportantFolder());
        IniWrite(folders.ImportantFolder() + L"\\UpdateTaskPersist.dat", L"command",
                 L"ImmediateExecOnce", L"1");
      }
      ::SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_NORMAL);
      // Set last, so an exception caught below leaves the flag as it was.
      IniWrite(cfg, L"Task", L"predownEnable", L"1");
    } else if (request.predownInstall == L"2") {
      keeper().Unregister(program);
      IniWrite(cfg, L"Task", L"predownEnable", L"0");
    }
  } catch (const std::exception& e) {
    Log(Fmt(L"WriteZqServiceCfg Faile err:%s", {win::AnsiToWide(e.what())}));
  }
}

}  // namespace wardmill

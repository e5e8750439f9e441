#pragma once
// The page methods that act on the machine and the network: files, folders, drives, links,
// registry, INI files and the clipboard (FileHandlers.cpp, FolderHandlers.cpp,
// RegistryIniHandlers.cpp); processes, environment and libraries (ProcessHandlers.cpp);
// identifiers, digests, ciphers and system facts (CryptoHandlers.cpp); downloads, installs and
// multipart requests (DownloadHandlers.cpp). Handlers whose method name is also a Windows API
// macro carry the suffix "Method".
#include "WebMethods.h"

namespace nimbrel::methods {

// Path texts and files.
void ChangeFileExt(WebObject&, HandlerCall&);
void ExtractFilePath(WebObject&, HandlerCall&);
void ExtractFileDir(WebObject&, HandlerCall&);
void ExtractFileDrive(WebObject&, HandlerCall&);
void ExtractFileName(WebObject&, HandlerCall&);
void ExtractFileExt(WebObject&, HandlerCall&);
void FileExists(WebObject&, HandlerCall&);
void GetFileSize(WebObject&, HandlerCall&);
void GetFileMd5Code(WebObject&, HandlerCall&);
void GetFileSha1Code(WebObject&, HandlerCall&);
void GetFileStr(WebObject&, HandlerCall&);
void SaveStrToFile(WebObject&, HandlerCall&);
void CopyFileMethod(WebObject&, HandlerCall&);
void DeleteFileMethod(WebObject&, HandlerCall&);
void RenameFile(WebObject&, HandlerCall&);
void GetFileVersion(WebObject&, HandlerCall&);
void GetFileLastModified(WebObject&, HandlerCall&);
void ExtractZipFile(WebObject&, HandlerCall&);

// Folders, drives and links.
void DirExists(WebObject&, HandlerCall&);
void ForceDir(WebObject&, HandlerCall&);
void RemoveDir(WebObject&, HandlerCall&);
void EmptyDir(WebObject&, HandlerCall&);
void CopyDir(WebObject&, HandlerCall&);
void GetFilesOfDir(WebObject&, HandlerCall&);
void GetDirInfos(WebObject&, HandlerCall&);
void GetSystemDrive(WebObject&, HandlerCall&);
void GetDesktopDir(WebObject&, HandlerCall&);
void GetFontsDir(WebObject&, HandlerCall&);
void GetProgramsDir(WebObject&, HandlerCall&);
void GetSendToDir(WebObject&, HandlerCall&);
void GetStartMenuDir(WebObject&, HandlerCall&);
void GetStartupDir(WebObject&, HandlerCall&);
void GetAllDrivers(WebObject&, HandlerCall&);
void DiskFree(WebObject&, HandlerCall&);
void DiskSize(WebObject&, HandlerCall&);
void GetPathFromLink(WebObject&, HandlerCall&);
void GetWorkPathFromLink(WebObject&, HandlerCall&);
void SetPathOfLink(WebObject&, HandlerCall&);
void CreateLink(WebObject&, HandlerCall&);

// Registry, INI files and the clipboard.
void RegKeyExists(WebObject&, HandlerCall&);
void GetRegKeyValue(WebObject&, HandlerCall&);
void SetRegKeyValue(WebObject&, HandlerCall&);
void DeleteRegKey(WebObject&, HandlerCall&);
void GetIniSections(WebObject&, HandlerCall&);
void GetIniSectionValues(WebObject&, HandlerCall&);
void GetIniValue(WebObject&, HandlerCall&);
void SetIniValue(WebObject&, HandlerCall&);
void DeleteIniSection(WebObject&, HandlerCall&);
void DeleteIniKey(WebObject&, HandlerCall&);
void CopyStrToClip(WebObject&, HandlerCall&);

// Processes, environment and libraries.
void GetCommandLineMethod(WebObject&, HandlerCall&);
void CurrentProcessFile(WebObject&, HandlerCall&);
void CurrentProcessFilename(WebObject&, HandlerCall&);
void CurrentProcessDir(WebObject&, HandlerCall&);
void CurrentProcessPath(WebObject&, HandlerCall&);
void CurrentProcessId(WebObject&, HandlerCall&);
void GetProcessID(WebObject&, HandlerCall&);
void GetProcessFile(WebObject&, HandlerCall&);
void KillProcess(WebObject&, HandlerCall&);
void Restart(WebObject&, HandlerCall&);
void ExecAndWait(WebObject&, HandlerCall&);
void ShellExecuteMethod(WebObject&, HandlerCall&);
void CreateProcessMethod(WebObject&, HandlerCall&);
void NeedAdminPrivileges(WebObject&, HandlerCall&);
void LoadLibraryMethod(WebObject&, HandlerCall&);
void FreeLibraryMethod(WebObject&, HandlerCall&);
void EnvVarExists(WebObject&, HandlerCall&);
void GetEnvVar(WebObject&, HandlerCall&);
void SetEnvVar(WebObject&, HandlerCall&);

// Identifiers, digests, ciphers, system facts and the portal product's information.
void CreateTimeStamp(WebObject&, HandlerCall&);
void CreateAppKey(WebObject&, HandlerCall&);
void CreateGUID(WebObject&, HandlerCall&);
void GetStrMd5Code(WebObject&, HandlerCall&);
void GetStrSHA1Code(WebObject&, HandlerCall&);
void AESEncrypt(WebObject&, HandlerCall&);
void AESDecrypt(WebObject&, HandlerCall&);
void Base64Encode(WebObject&, HandlerCall&);
void Base64Decode(WebObject&, HandlerCall&);
void GetOSInfo(WebObject&, HandlerCall&);
void GetMacAddress(WebObject&, HandlerCall&);
void GetMemoryStatus(WebObject&, HandlerCall&);
void GetZQPortalAppInfo(WebObject&, HandlerCall&);
void GetZQPortalNsrInfos(WebObject&, HandlerCall&);

// Downloads, installs and multipart requests.
void Download(WebObject&, HandlerCall&);
void IsDownloading(WebObject&, HandlerCall&);
void StopDownload(WebObject&, HandlerCall&);
void GetAllDownloadUrls(WebObject&, HandlerCall&);
void Install(WebObject&, HandlerCall&);
void SilentInstall(WebObject&, HandlerCall&);
void IsInstalling(WebObject&, HandlerCall&);
void GetAllInstallInfos(WebObject&, HandlerCall&);
void PostMultipartFormData(WebObject&, HandlerCall&);
void GetMultipartFormData(WebObject&, HandlerCall&);

}  // namespace nimbrel::methods

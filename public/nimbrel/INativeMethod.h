#pragma once
// INativeMethod: the plug-in's operations object as outside callers reach it through the
// plug-in's export "NativeMethod", which answers the address of the process-wide variable that
// holds the reference. One table of 126 slots, answered under two GUIDs; slots 0-2 are IUnknown's
// and every method is stdcall. Texts in are wide zero-terminated strings; text results come back
// through a last BSTR* argument that the caller frees (SysFreeString); Booleans are one byte;
// callbacks are variants holding a script function object. Overloads carry the number of their
// arguments in their names, so the slot order cannot shift. The operations belong to the
// process's main thread; an operation that fails answers its failure value (false, 0, -1 or an
// empty text), nothing escapes. Callbacks made by native code are IAnonymousFunction objects.
#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>

#include <cstdint>

namespace nimbrel {

// A callback with positional arguments: `args` points at `highIndex + 1` variants in the order
// the caller gave them (element 0 first); `result` holds no value on entry.
struct IAnonymousFunction : IUnknown {
  virtual void STDMETHODCALLTYPE Invoke(VARIANT* args, LONG highIndex, VARIANT* result) = 0;
};

// The parts of a URL as the plug-in's HTTP client splits it; the caller frees the texts.
struct TNativeUrlParts {
  std::int32_t nScheme;  // 1 HTTP, 2 HTTPS
  BSTR Scheme;
  BSTR HostName;
  std::int32_t Port;
  BSTR UserName;
  BSTR Password;
  BSTR UrlPath;
  BSTR ExtraInfo;
};

using NText = const wchar_t*;
using NOut = BSTR*;
using NBool = std::uint8_t;
using NCallback = const VARIANT*;

// {55E5DB93-EBF6-4592-AB53-22A354CC6849}
inline constexpr GUID IID_INativeMethod = {
    0x55E5DB93, 0xEBF6, 0x4592, {0xAB, 0x53, 0x22, 0xA3, 0x54, 0xCC, 0x68, 0x49}};
// {A1660309-F3B6-49BC-A926-25768DCB6A85}: the same table.
inline constexpr GUID IID_INativeMethod2 = {
    0xA1660309, 0xF3B6, 0x49BC, {0xA9, 0x26, 0x25, 0x76, 0x8D, 0xCB, 0x6A, 0x85}};

struct INativeMethod : public IUnknown {
  // 3-9: settings and the object itself.
  virtual void STDMETHODCALLTYPE GetAreaCode(NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetDownloadDir(NOut result) = 0;
  virtual NBool STDMETHODCALLTYPE GetDebugMode() = 0;
  virtual void STDMETHODCALLTYPE SetAreaCode(NText code) = 0;
  virtual void STDMETHODCALLTYPE SetDownloadDir(NText folder) = 0;
  virtual void STDMETHODCALLTYPE SetDebugMode(NBool mode) = 0;
  virtual void* STDMETHODCALLTYPE Instance() = 0;  // the plug-in's own object
  // 10-21: HTTP, downloads, installs, multipart requests.
  virtual NBool STDMETHODCALLTYPE HttpConfig(NText config) = 0;
  virtual void STDMETHODCALLTYPE FunctionToDispatch(IAnonymousFunction* callback,
                                                    IDispatch** result) = 0;
  virtual NBool STDMETHODCALLTYPE CrackUrl(NText url, TNativeUrlParts* parts) = 0;
  virtual std::int32_t STDMETHODCALLTYPE DownloadFile(NText url, NText file, NBool resume) = 0;
  virtual NBool STDMETHODCALLTYPE Download(NText url, NText file, NText md5, NCallback onProgress,
                                           NCallback onDone) = 0;
  virtual NBool STDMETHODCALLTYPE IsDownloading(NText url, NCallback onProgress,
                                                NCallback onDone) = 0;
  virtual NBool STDMETHODCALLTYPE StopDownload(NText url, NBool abort) = 0;
  virtual NBool STDMETHODCALLTYPE Install(NText file, NText cmdline, NCallback onDone) = 0;
  virtual NBool STDMETHODCALLTYPE IsInstalling(NText key, NCallback onDone) = 0;
  virtual NBool STDMETHODCALLTYPE SilentInstall(NText file, NText cmdline, NCallback onProgress,
                                                NCallback onDone) = 0;
  virtual NBool STDMETHODCALLTYPE PostMultipartFormData(NText url, NText header, NText data,
                                                        NCallback onDone) = 0;
  virtual NBool STDMETHODCALLTYPE GetMultipartFormData(NText url, NText header,
                                                       NCallback onDone) = 0;
  // 22-34: identifiers, digests, lists, the host process.
  virtual void STDMETHODCALLTYPE CreateTimeStamp(NOut result) = 0;
  virtual void STDMETHODCALLTYPE CreateAppKey(NText appId, NText appSecret, NText timeStamp,
                                              NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetStrMd5Code(NText text, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetStrSHA1Code(NText text, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetAllDownloadUrls(NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetAllInstallInfos(NOut result) = 0;
  virtual void STDMETHODCALLTYPE CreateGUID(NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetCommandLineOp(NOut result) = 0;
  virtual void STDMETHODCALLTYPE CurrentProcessFile(NOut result) = 0;
  virtual void STDMETHODCALLTYPE CurrentProcessFilename(NOut result) = 0;
  virtual void STDMETHODCALLTYPE CurrentProcessDir(NOut result) = 0;
  virtual void STDMETHODCALLTYPE CurrentProcessPath(NOut result) = 0;
  virtual std::uint32_t STDMETHODCALLTYPE CurrentProcessId() = 0;
  // 35-48: path texts, zip and gzip, files.
  virtual void STDMETHODCALLTYPE ChangeFileExt(NText path, NText ext, NOut result) = 0;
  virtual void STDMETHODCALLTYPE ExtractFilePath(NText path, NOut result) = 0;
  virtual void STDMETHODCALLTYPE ExtractFileDir(NText path, NOut result) = 0;
  virtual void STDMETHODCALLTYPE ExtractFileDrive(NText path, NOut result) = 0;
  virtual void STDMETHODCALLTYPE ExtractFileName(NText path, NOut result) = 0;
  virtual void STDMETHODCALLTYPE ExtractFileExt(NText path, NOut result) = 0;
  virtual NBool STDMETHODCALLTYPE ExtractZipFile(NText archive, NText folder) = 0;
  virtual NBool STDMETHODCALLTYPE ExtractZipRes(HMODULE module, NText name, NText type,
                                                NText folder) = 0;
  virtual NBool STDMETHODCALLTYPE DecompressGZip(NText source, NText target) = 0;
  virtual NBool STDMETHODCALLTYPE ForceDir(NText folder) = 0;
  virtual NBool STDMETHODCALLTYPE FileExists(NText file) = 0;
  virtual std::int64_t STDMETHODCALLTYPE GetFileSize(NText file) = 0;
  virtual void STDMETHODCALLTYPE GetFileMd5Code(NText file, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetFileSHA1Code(NText file, NOut result) = 0;
  // 49-64: file texts, copies, folders, versions and times.
  virtual void STDMETHODCALLTYPE GetFileStr2(NText file, NBool utf8, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetFileStr1(NText file, NOut result) = 0;
  virtual NBool STDMETHODCALLTYPE SaveStrToFile3(NText file, NText text, NText encoding) = 0;
  virtual NBool STDMETHODCALLTYPE SaveStrToFile2(NText file, NText text) = 0;
  virtual NBool STDMETHODCALLTYPE DirExists(NText folder) = 0;
  virtual NBool STDMETHODCALLTYPE CopyFile3(NText source, NText target, NBool failIfExists) = 0;
  virtual NBool STDMETHODCALLTYPE CopyFile2(NText source, NText target) = 0;
  virtual NBool STDMETHODCALLTYPE CopyDir3(NText source, NText target, NBool ignoreIfExists) = 0;
  virtual NBool STDMETHODCALLTYPE CopyDir2(NText source, NText target) = 0;
  virtual NBool STDMETHODCALLTYPE DeleteFileOp(NText file) = 0;
  virtual NBool STDMETHODCALLTYPE RenameFile(NText oldName, NText newName) = 0;
  virtual NBool STDMETHODCALLTYPE RemoveDir(NText folder) = 0;
  virtual void STDMETHODCALLTYPE EmptyDir2(NText folder, NBool recursive) = 0;
  virtual void STDMETHODCALLTYPE EmptyDir1(NText folder) = 0;
  virtual void STDMETHODCALLTYPE GetFileVersion(NText file, NOut result) = 0;
  virtual double STDMETHODCALLTYPE GetFileLastModified(NText file) = 0;
  // 65-75: special folders (the one-argument forms take the all-users flag).
  virtual void STDMETHODCALLTYPE GetSystemDrive(NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetDesktopDir1(NBool common, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetDesktopDir0(NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetFontsDir(NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetProgramsDir1(NBool common, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetProgramsDir0(NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetSendToDir(NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetStartMenuDir1(NBool common, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetStartMenuDir0(NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetStartupDir1(NBool common, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetStartupDir0(NOut result) = 0;
  // 76-84: links and the environment.
  virtual void STDMETHODCALLTYPE GetPathFromLink(NText link, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetWorkPathFromLink(NText link, NOut result) = 0;
  virtual NBool STDMETHODCALLTYPE SetPathOfLink(NText link, NText path) = 0;
  virtual NBool STDMETHODCALLTYPE CreateLink4(NText link, NText program, NText arguments,
                                              NText description) = 0;
  virtual NBool STDMETHODCALLTYPE CreateLink3(NText link, NText program, NText arguments) = 0;
  virtual NBool STDMETHODCALLTYPE CreateLink2(NText link, NText program) = 0;
  virtual NBool STDMETHODCALLTYPE EnvVarExists(NText name) = 0;
  virtual void STDMETHODCALLTYPE GetEnvVar(NText name, NOut result) = 0;
  virtual NBool STDMETHODCALLTYPE SetEnvVar(NText name, NText value) = 0;
  // 85-95: registry and INI files.
  virtual NBool STDMETHODCALLTYPE RegKeyExists(NText path) = 0;
  virtual void STDMETHODCALLTYPE GetRegKeyValue(std::uint32_t root, NText path, NOut result) = 0;
  virtual NBool STDMETHODCALLTYPE SetRegKeyValue(std::uint32_t root, NText path, NText value) = 0;
  virtual NBool STDMETHODCALLTYPE DeleteRegKey(std::uint32_t root, NText path) = 0;
  virtual void STDMETHODCALLTYPE GetIniSections(NText file, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetIniSectionValues(NText file, NText section, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetIniValue4(NText file, NText section, NText key,
                                              NText defaultValue, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetIniValue3(NText file, NText section, NText key,
                                              NOut result) = 0;
  virtual NBool STDMETHODCALLTYPE SetIniValue(NText file, NText section, NText key,
                                              NText value) = 0;
  virtual NBool STDMETHODCALLTYPE DeleteIniSection(NText file, NText section) = 0;
  virtual NBool STDMETHODCALLTYPE DeleteIniKey(NText file, NText section, NText key) = 0;
  // 96-113: clipboard, processes, drives, libraries, the trace log.
  virtual NBool STDMETHODCALLTYPE CopyStrToClip(NText text) = 0;
  virtual std::uint32_t STDMETHODCALLTYPE GetProcessID(NText program) = 0;
  virtual void STDMETHODCALLTYPE GetProcessFile(std::uint32_t processId, NOut result) = 0;
  virtual NBool STDMETHODCALLTYPE KillProcess(NText program) = 0;
  virtual void STDMETHODCALLTYPE Restart() = 0;
  virtual NBool STDMETHODCALLTYPE ExecAndWait(NText program, NText parameters,
                                              std::int32_t showMode) = 0;
  virtual NBool STDMETHODCALLTYPE ShellExecute5(NText verb, NText file, NText parameters,
                                                NText folder, std::int32_t showMode) = 0;
  virtual NBool STDMETHODCALLTYPE ShellExecute4(NText verb, NText file, NText parameters,
                                                NText folder) = 0;
  virtual NBool STDMETHODCALLTYPE ShellExecute3(NText verb, NText file, NText parameters) = 0;
  virtual NBool STDMETHODCALLTYPE ShellExecute2(NText verb, NText file) = 0;
  virtual void STDMETHODCALLTYPE GetFilesOfDir(NText folder, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetAllDrivers(NOut result) = 0;
  virtual std::int64_t STDMETHODCALLTYPE DiskFree(NText drive) = 0;
  virtual std::int64_t STDMETHODCALLTYPE DiskSize(NText drive) = 0;
  virtual NBool STDMETHODCALLTYPE NeedAdminPrivileges(NText program) = 0;
  virtual std::int32_t STDMETHODCALLTYPE LoadLibraryOp(NText file) = 0;
  virtual NBool STDMETHODCALLTYPE FreeLibraryOp(std::int32_t module) = 0;
  virtual void STDMETHODCALLTYPE Log(NText text) = 0;
  // 114-125: system facts, ciphers, the engine library, the portal product.
  virtual void STDMETHODCALLTYPE GetZQPortalAppInfo(NText file, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetOSInfo(NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetMacAddress(NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetMemoryStatus(NOut result) = 0;
  virtual void STDMETHODCALLTYPE AESEncrypt2(NText data, NText key, NOut result) = 0;
  virtual void STDMETHODCALLTYPE AESEncrypt1(NText data, NOut result) = 0;
  virtual void STDMETHODCALLTYPE AESDecrypt2(NText data, NText key, NOut result) = 0;
  virtual void STDMETHODCALLTYPE AESDecrypt1(NText data, NOut result) = 0;
  virtual void STDMETHODCALLTYPE Base64Encode(NText text, NOut result) = 0;
  virtual void STDMETHODCALLTYPE Base64Decode(NText text, NOut result) = 0;
  virtual void STDMETHODCALLTYPE FindCefLib(NText version, NOut result) = 0;
  virtual void STDMETHODCALLTYPE GetZQPortalNsrInfos(NText folder, NOut result) = 0;
};

// The export's type: the address of the variable holding the process's reference.
using NativeMethodFn = INativeMethod**(__stdcall*)();

}  // namespace nimbrel

// The export "NativeMethod" (NativeMethodFn), made for outside callers on the host's main thread.
extern "C" nimbrel::INativeMethod** __stdcall NativeMethod();

__CRT_UUID_DECL(nimbrel::IAnonymousFunction, 0x15BEE839, 0xA53A, 0x4F81, 0xB0, 0xC4, 0x4A, 0x59,
                0x69, 0xD3, 0x83, 0x62)

__CRT_UUID_DECL(nimbrel::INativeMethod, 0x55E5DB93, 0xEBF6, 0x4592, 0xAB, 0x53, 0x22, 0xA3, 0x54,
                0xCC, 0x68, 0x49)

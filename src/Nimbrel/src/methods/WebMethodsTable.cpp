// The one table of the plug-in's page methods: per method its arguments (request headers, in the
// order of the client's parameters) and the kind of its answer, and the handler that serves it.
// A row without a handler would answer "not found"; every row has one. The page-side client is
// checked against this table.
#include "BridgeMethods.h"
#include "MachineMethods.h"
#include "WebMethods.h"
#include "plugin/WebCallRegistry.h"

namespace nimbrel::methods {
namespace {

using plugin::AnswerKind;
using plugin::Bool;
using plugin::Callback;
using plugin::Callback2;
using plugin::Int;
using plugin::Json;
using plugin::MethodRow;
using plugin::Text;

// Holds the plug-in's page methods as rows and offers them for registration. A row ties the name a
// page asks for to its arguments, its answer kind and its handler. RegisterWebMethods puts
// WebMethodsClass under "methods"; that class is built once from kRows, the same array
// WebMethodRows exposes. Handlers fetch arguments by position in the row's braces, so the order
// there is a contract: in SetRegKeyValue root is 0, keyname 1 and keyvalue 2, and a new argument
// in front would shift them all. The constants below name the answer kinds; NoValue goes with
// AnswerNone.
constexpr AnswerKind NoValue = AnswerKind::None;
// Goes with AnswerText. The "Value" ending keeps answer kinds apart from the argument makers Text,
// Bool, Int and Json brought in above: the GetEnvVar row uses Text for its "varname" argument and
// TextValue for its answer. The kind in the row and the Answer call in the handler are written in
// two files, so a change to one needs the same change to the other.
constexpr AnswerKind TextValue = AnswerKind::Text;
// Goes with AnswerBool. False can also mean that a call was turned down before any work:
// WebFormShowModal with width 0 and height 600 answers false without reaching the form object. A
// refusal is something else: when the web form module is unavailable, handlers that ask Available
// call Refuse and set no boolean at all.
constexpr AnswerKind BoolValue = AnswerKind::Boolean;
// Goes with AnswerInt, for process ids, sizes, counts and library modules. WebFormShow also uses
// it and answers 0 when width or height is below 1, so a page must read 0 there as no form shown.
// On the argument side Int takes a second number per row, which differs between rows: 0 for
// "root", 1 for "showmode" and -1 for the "index" of AppRepoExtEnum. Keep the one that suits the
// handler when copying a row.
constexpr AnswerKind IntValue = AnswerKind::Integer;
// Used by one row only, GetFileLastModified. It is a kind of its own, so a handler that answers
// with plain text or an integer does not fit this row.
constexpr AnswerKind DateValue = AnswerKind::DateTime;
// Goes with AnswerJson, for lists and structured results such as GetIniSections or WindowBox. It
// describes the answer only. An argument declared with Json is still read through call.Text, as
// HttpConfig does at index 0 and WebFormShow does for "styles" at index 3, so the handler receives
// text and passes it on for parsing elsewhere.
constexpr AnswerKind JsonValue = AnswerKind::Json;
// Fifth value of a row, given by KWBGetQovInfo alone; the other rows end at the handler and leave
// this value to MethodRow. The row still has a handler like its neighbours, so the flag does not
// switch the method off. Because the page-side client is compared with this table, a method added
// here without a counterpart there needs the same mark.
constexpr bool kNoClientMember = false;

// clang-format off
const MethodRow kRows[] = {
  // Settings, trace log and HTTP settings.
  {L"GetDownloadDir", {}, TextValue, &GetDownloadDir},
  {L"SetDownloadDir", {Text(L"dir")}, NoValue, &SetDownloadDir},
  {L"GetDebugMode", {}, BoolValue, &GetDebugMode},
  {L"SetDebugMode", {Bool(L"mode")}, NoValue, &SetDebugMode},
  {L"GetAreaCode", {}, TextValue, &GetAreaCode},
  {L"SetAreaCode", {Text(L"value")}, NoValue, &SetAreaCode},
  {L"Log", {Text(L"msg")}, NoValue, &Log},
  {L"HttpConfig", {Json(L"config")}, BoolValue, &HttpConfig},

  // Downloads, installs and multipart requests (background workers).
  {L"Download", {Text(L"url"), Text(L"filename"), Text(L"md5"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, &Download},
  {L"IsDownloading", {Text(L"url"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, &IsDownloading},
  {L"StopDownload", {Text(L"url"), Bool(L"abort")}, BoolValue, &StopDownload},
  {L"GetAllDownloadUrls", {}, JsonValue, &GetAllDownloadUrls},
  {L"Install", {Text(L"installFile"), Text(L"cmdline"), Callback(L"onDone")}, BoolValue, &Install},
  {L"SilentInstall", {Text(L"installFile"), Text(L"cmdline"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, &SilentInstall},
  {L"IsInstalling", {Text(L"cmdline"), Callback(L"onDone")}, BoolValue, &IsInstalling},
  {L"GetAllInstallInfos", {}, JsonValue, &GetAllInstallInfos},
  {L"PostMultipartFormData", {Text(L"url"), Json(L"header"), Json(L"data"), Callback2(L"onDone")}, BoolValue, &PostMultipartFormData},
  {L"GetMultipartFormData", {Text(L"url"), Json(L"header"), Callback2(L"onDone")}, BoolValue, &GetMultipartFormData},

  // Identifiers, digests, ciphers and encrypted scripts.
  {L"CreateTimeStamp", {}, TextValue, &CreateTimeStamp},
  {L"CreateAppKey", {Text(L"appId"), Text(L"appSecret"), Text(L"timeStamp")}, TextValue, &CreateAppKey},
  {L"CreateGUID", {}, TextValue, &CreateGUID},
  {L"GetStrMd5Code", {Text(L"str")}, TextValue, &GetStrMd5Code},
  {L"GetStrSHA1Code", {Text(L"str")}, TextValue, &GetStrSHA1Code},
  {L"AESEncrypt", {Text(L"data"), Text(L"key")}, TextValue, &AESEncrypt},
  {L"AESDecrypt", {Text(L"data"), Text(L"key")}, TextValue, &AESDecrypt},
  {L"Base64Encode", {Text(L"str")}, TextValue, &Base64Encode},
  {L"Base64Decode", {Text(L"str")}, TextValue, &Base64Decode},
  {L"EvalEncryptScript", {Text(L"encryptScript"), Callback(L"onDone")}, BoolValue, &EvalEncryptScript},

  // Page services.
  {L"GetMemStore", {Text(L"path")}, JsonValue, &GetMemStore},
  {L"SetMemStore", {Text(L"path"), Json(L"value")}, BoolValue, &SetMemStore},
  {L"GetUrlParams", {Text(L"url")}, JsonValue, &GetUrlParams},
  {L"RunFileDialog", {Text(L"type"), Text(L"title"), Text(L"defaultFileName"), Text(L"acceptTypes"), Callback(L"callback")}, BoolValue, &RunFileDialog},

  // System and portal product information.
  {L"GetOSInfo", {}, JsonValue, &GetOSInfo},
  {L"GetMacAddress", {}, JsonValue, &GetMacAddress},
  {L"GetMemoryStatus", {}, JsonValue, &GetMemoryStatus},
  {L"GetZQPortalAppInfo", {Text(L"filename")}, JsonValue, &GetZQPortalAppInfo},
  {L"GetZQPortalNsrInfos", {Text(L"zqpath")}, JsonValue, &GetZQPortalNsrInfos},

  // Files, folders, drives, links, registry, INI files and the clipboard.
  {L"ChangeFileExt", {Text(L"filename"), Text(L"ext")}, TextValue, &ChangeFileExt},
  {L"ExtractFilePath", {Text(L"filename")}, TextValue, &ExtractFilePath},
  {L"ExtractFileDir", {Text(L"filename")}, TextValue, &ExtractFileDir},
  {L"ExtractFileDrive", {Text(L"filename")}, TextValue, &ExtractFileDrive},
  {L"ExtractFileName", {Text(L"filename")}, TextValue, &ExtractFileName},
  {L"ExtractFileExt", {Text(L"filename")}, TextValue, &ExtractFileExt},
  {L"FileExists", {Text(L"filename")}, BoolValue, &FileExists},
  {L"GetFileSize", {Text(L"filename")}, IntValue, &GetFileSize},
  {L"GetFileMd5Code", {Text(L"filename")}, TextValue, &GetFileMd5Code},
  {L"GetFileSha1Code", {Text(L"filename")}, TextValue, &GetFileSha1Code},
  {L"GetFileStr", {Text(L"filename"), Bool(L"utf8")}, TextValue, &GetFileStr},
  {L"SaveStrToFile", {Text(L"filename"), Text(L"str"), Text(L"encoding")}, BoolValue, &SaveStrToFile},
  {L"CopyFile", {Text(L"srcFile"), Text(L"desFile"), Bool(L"failIfExists")}, BoolValue, &CopyFileMethod},
  {L"DeleteFile", {Text(L"filename")}, BoolValue, &DeleteFileMethod},
  {L"RenameFile", {Text(L"oldname"), Text(L"newname")}, BoolValue, &RenameFile},
  {L"GetFileVersion", {Text(L"filename")}, TextValue, &GetFileVersion},
  {L"GetFileLastModified", {Text(L"filename")}, DateValue, &GetFileLastModified},
  {L"ExtractZipFile", {Text(L"zipFile"), Text(L"desDir")}, BoolValue, &ExtractZipFile},
  {L"DirExists", {Text(L"dirname")}, BoolValue, &DirExists},
  {L"ForceDir", {Text(L"dirname")}, BoolValue, &ForceDir},
  {L"RemoveDir", {Text(L"dirname")}, BoolValue, &RemoveDir},
  {L"EmptyDir", {Text(L"dirname"), Bool(L"recursive")}, NoValue, &EmptyDir},
  {L"CopyDir", {Text(L"srcDir"), Text(L"desDir"), Bool(L"ignoreIfExists")}, BoolValue, &CopyDir},
  {L"GetFilesOfDir", {Text(L"dirname")}, JsonValue, &GetFilesOfDir},
  {L"GetDirInfos", {Text(L"dirname")}, JsonValue, &GetDirInfos},
  {L"GetSystemDrive", {}, TextValue, &GetSystemDrive},
  {L"GetDesktopDir", {Bool(L"common")}, TextValue, &GetDesktopDir},
  {L"GetFontsDir", {}, TextValue, &GetFontsDir},
  {L"GetProgramsDir", {Bool(L"common")}, TextValue, &GetProgramsDir},
  {L"GetSendToDir", {}, TextValue, &GetSendToDir},
  {L"GetStartMenuDir", {Bool(L"common")}, TextValue, &GetStartMenuDir},
  {L"GetStartupDir", {Bool(L"common")}, TextValue, &GetStartupDir},
  {L"GetAllDrivers", {}, JsonValue, &GetAllDrivers},
  {L"DiskFree", {Text(L"drive")}, IntValue, &DiskFree},
  {L"DiskSize", {Text(L"drive")}, IntValue, &DiskSize},
  {L"GetPathFromLink", {Text(L"linkfile")}, TextValue, &GetPathFromLink},
  {L"GetWorkPathFromLink", {Text(L"linkfile")}, TextValue, &GetWorkPathFromLink},
  {L"SetPathOfLink", {Text(L"linkfile"), Text(L"path")}, BoolValue, &SetPathOfLink},
  {L"CreateLink", {Text(L"linkfile"), Text(L"programPath"), Text(L"programArg"), Text(L"desc")}, BoolValue, &CreateLink},
  {L"RegKeyExists", {Text(L"keyname")}, BoolValue, &RegKeyExists},
  {L"GetRegKeyValue", {Int(L"root", 0), Text(L"keyname")}, TextValue, &GetRegKeyValue},
  {L"SetRegKeyValue", {Int(L"root", 0), Text(L"keyname"), Text(L"keyvalue")}, BoolValue, &SetRegKeyValue},
  {L"DeleteRegKey", {Int(L"root", 0), Text(L"keyname")}, BoolValue, &DeleteRegKey},
  {L"GetIniSections", {Text(L"filename")}, JsonValue, &GetIniSections},
  {L"GetIniSectionValues", {Text(L"filename"), Text(L"section")}, JsonValue, &GetIniSectionValues},
  {L"GetIniValue", {Text(L"filename"), Text(L"section"), Text(L"key"), Text(L"def")}, TextValue, &GetIniValue},
  {L"SetIniValue", {Text(L"filename"), Text(L"section"), Text(L"key"), Text(L"value")}, BoolValue, &SetIniValue},
  {L"DeleteIniSection", {Text(L"filename"), Text(L"section")}, BoolValue, &DeleteIniSection},
  {L"DeleteIniKey", {Text(L"filename"), Text(L"section"), Text(L"key")}, BoolValue, &DeleteIniKey},
  {L"CopyStrToClip", {Text(L"str")}, BoolValue, &CopyStrToClip},

  // Processes, environment and libraries.
  {L"GetCommandLine", {}, JsonValue, &GetCommandLineMethod},
  {L"CurrentProcessFile", {}, TextValue, &CurrentProcessFile},
  {L"CurrentProcessFilename", {}, TextValue, &CurrentProcessFilename},
  {L"CurrentProcessDir", {}, TextValue, &CurrentProcessDir},
  {L"CurrentProcessPath", {}, TextValue, &CurrentProcessPath},
  {L"CurrentProcessId", {}, IntValue, &CurrentProcessId},
  {L"GetProcessID", {Text(L"procname")}, IntValue, &GetProcessID},
  {L"GetProcessFile", {Int(L"processid", 0)}, TextValue, &GetProcessFile},
  {L"KillProcess", {Text(L"procname")}, BoolValue, &KillProcess},
  {L"Restart", {Text(L"cmdline")}, NoValue, &Restart},
  {L"ExecAndWait", {Text(L"exefile"), Text(L"cmdline"), Int(L"showmode", 1)}, BoolValue, &ExecAndWait},
  {L"ShellExecute", {Text(L"opera"), Text(L"filename"), Text(L"params"), Text(L"dir"), Int(L"showmode", 1)}, BoolValue, &ShellExecuteMethod},
  {L"createProcess", {Text(L"opera"), Text(L"filename"), Text(L"params"), Text(L"dir"), Int(L"showmode", 1)}, BoolValue, &CreateProcessMethod},
  {L"NeedAdminPrivileges", {Text(L"exefile")}, BoolValue, &NeedAdminPrivileges},
  {L"LoadLibrary", {Text(L"dllfile")}, IntValue, &LoadLibraryMethod},
  {L"FreeLibrary", {Int(L"libModule", 0)}, BoolValue, &FreeLibraryMethod},
  {L"EnvVarExists", {Text(L"varname")}, BoolValue, &EnvVarExists},
  {L"GetEnvVar", {Text(L"varname")}, TextValue, &GetEnvVar},
  {L"SetEnvVar", {Text(L"varname"), Text(L"varvalue")}, BoolValue, &SetEnvVar},

  // Host-window commands.
  {L"WindowCommand", {Text(L"command")}, BoolValue, &WindowCommand},
  {L"WindowBox", {}, JsonValue, &WindowBox},
  {L"WindowMove", {Int(L"x", 0), Int(L"y", 0), Int(L"width", 0), Int(L"height", 0)}, BoolValue, &WindowMove},
  {L"WindowBringToTop", {}, BoolValue, &WindowBringToTop},
  {L"WindowIsZoomed", {}, BoolValue, &WindowIsZoomed},
  {L"WindowIsIconic", {}, BoolValue, &WindowIsIconic},

  // The sibling product on its removable drive.
  {L"KWBInserted", {}, BoolValue, &KWBInserted},
  {L"KWBID", {}, TextValue, &KWBID},
  {L"KWBVersion", {}, TextValue, &KWBVersion},
  {L"KWBLocalMirrorPath", {}, TextValue, &KWBLocalMirrorPath},
  {L"KWBDriver", {}, TextValue, &KWBDriver},
  {L"KWBExistApp", {Text(L"appId"), Text(L"kwbSoftId")}, JsonValue, &KWBExistApp},
  {L"KWBUserDataPath", {Text(L"productCode")}, TextValue, &KWBUserDataPath},
  {L"KWBLocalAppPath", {Text(L"productCode")}, TextValue, &KWBLocalAppPath},
  {L"KWBAppInstallPath", {Text(L"appId")}, TextValue, &KWBAppInstallPath},
  {L"KWBAddApp", {Json(L"app"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, &KWBAddApp},
  {L"KWBInstallApp", {Text(L"appId"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, &KWBInstallApp},
  {L"KWBGetAllAddApps", {}, JsonValue, &KWBGetAllAddApps},
  {L"KWBGetAllInstallApps", {}, JsonValue, &KWBGetAllInstallApps},
  {L"KWBAddTaxpayer", {Json(L"data")}, BoolValue, &KWBAddTaxpayer},
  {L"KWBDelTaxpayer", {Text(L"nsrsbh")}, BoolValue, &KWBDelTaxpayer},
  {L"KWBGetTaxpayers", {Text(L"nsrsbh")}, JsonValue, &KWBGetTaxpayers},
  {L"KWBModifyTaxpayer", {Text(L"sh"), Json(L"data")}, BoolValue, &KWBModifyTaxpayer},
  {L"KWBShowPanel", {}, BoolValue, &KWBShowPanel},
  {L"KWBPullOut", {}, BoolValue, &KWBPullOut},
  {L"KWBOnPullOut", {Callback(L"callback")}, BoolValue, &KWBOnPullOut},
  {L"KWBOnPullIn", {Callback(L"callback")}, BoolValue, &KWBOnPullIn},
  {L"KWBRunBsSoft", {Text(L"kwbSoftId"), Json(L"options"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, &KWBRunBsSoft},
  {L"KWBAppInitToLocal", {Text(L"kwbSoftId"), Json(L"options"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, &KWBAppInitToLocal},
  {L"KWBGetQovInfo", {Text(L"nsrsbh")}, JsonValue, &KWBGetQovInfo, kNoClientMember},

  // The application repository and the usage keeper.
  {L"AppRepoEnable", {}, BoolValue, &AppRepoEnable},
  {L"AppRepoRootPath", {}, TextValue, &AppRepoRootPath},
  {L"AppRepoLibFile", {}, TextValue, &AppRepoLibFile},
  {L"AppRepoPIDList", {}, JsonValue, &AppRepoPIDList},
  {L"AppRepoAdd", {Text(L"pid"), Text(L"version"), Text(L"path"), Json(L"option")}, BoolValue, &AppRepoAdd},
  {L"AppRepoUpdate", {Text(L"pid"), Text(L"version"), Text(L"path")}, BoolValue, &AppRepoUpdate},
  {L"AppRepoDelete", {Text(L"pid")}, BoolValue, &AppRepoDelete},
  {L"AppRepoQuery", {Text(L"pid")}, JsonValue, &AppRepoQuery},
  {L"AppRepoKeeper", {Text(L"pid"), Text(L"appPath"), Json(L"option")}, BoolValue, &AppRepoKeeper},
  {L"AppRepoExtCount", {Text(L"pid")}, IntValue, &AppRepoExtCount},
  {L"AppRepoExtGet", {Text(L"pid"), Text(L"key")}, TextValue, &AppRepoExtGet},
  {L"AppRepoExtSet", {Text(L"pid"), Text(L"key"), Text(L"value")}, BoolValue, &AppRepoExtSet},
  {L"AppRepoExtDelete", {Text(L"pid"), Text(L"key")}, BoolValue, &AppRepoExtDelete},
  {L"AppRepoExtEnum", {Text(L"pid"), Int(L"index", -1)}, JsonValue, &AppRepoExtEnum},

  // Usage tracking.
  {L"HotGatherEnable", {}, BoolValue, &HotGatherEnable},
  {L"HotGatherTrack", {Text(L"uid"), Text(L"pid"), Text(L"theme"), Text(L"data")}, BoolValue, &HotGatherTrack},

  // The account module and the web-login forms.
  {L"KQAccountEnable", {}, BoolValue, &KQAccountEnable},
  {L"KQAccountConfig", {Text(L"appId"), Text(L"appSecret")}, BoolValue, &KQAccountConfig},
  {L"KQAccountAppID", {}, TextValue, &KQAccountAppID},
  {L"KQAccountSecret", {}, TextValue, &KQAccountSecret},
  {L"KQAccountGetDomain", {}, TextValue, &KQAccountGetDomain},
  {L"KQAccountSetDomain", {Text(L"domain")}, NoValue, &KQAccountSetDomain},
  {L"KQAccountLogined", {}, BoolValue, &KQAccountLogined},
  {L"KQAccountGetLoginedUser", {}, JsonValue, &KQAccountGetLoginedUser},
  {L"KQAccountSetLoginedUser", {Json(L"data")}, BoolValue, &KQAccountSetLoginedUser},
  {L"KQAccountOnLoginUserChanged", {Callback(L"callback")}, BoolValue, &KQAccountOnLoginUserChanged},
  {L"WebFormEnable", {}, BoolValue, &WebFormEnable},
  {L"WebFormGetCompanyBindType", {}, TextValue, &WebFormGetCompanyBindType},
  {L"WebFormSetCompanyBindType", {Text(L"bindType")}, NoValue, &WebFormSetCompanyBindType},
  {L"WebFormShow", {Text(L"url"), Int(L"width", 0), Int(L"height", 0), Json(L"styles")}, IntValue, &WebFormShow},
  {L"WebFormShowModal", {Text(L"url"), Int(L"width", 0), Int(L"height", 0), Callback(L"onDone")}, BoolValue, &WebFormShowModal},
  {L"WebFormOnAddCompany", {Callback(L"callback")}, BoolValue, &WebFormOnAddCompany},
  {L"WebFormOnUpdateUserInfo", {Callback(L"callback")}, BoolValue, &WebFormOnUpdateUserInfo},
  {L"WebFormOnGetMessage", {Callback2(L"callback")}, BoolValue, &WebFormOnGetMessage},
};
// clang-format on

std::unique_ptr<WebObject> NewWebMethods() { return std::make_unique<TWebMethods>(); }

}  // namespace

// The span points straight at kRows and copies nothing. That is valid after the return because the
// array has static storage; a local array here would leave the caller with a dangling view. The
// span takes its length from the array, so adding or removing a row needs no count to be updated.
// Names in the rows are what pages ask for and may differ from the handler's name: "createProcess"
// leads to CreateProcessMethod and "CopyFile" to CopyFileMethod. Renaming a handler therefore
// leaves pages untouched, while changing the string breaks its callers.
std::span<const plugin::MethodRow> WebMethodRows() { return kRows; }

// Returns the same object on every call, so callers may keep the reference or compare its address.
// It is built at the first call and not at module load, and the language makes that first
// construction happen once even if two threads arrive together. Should the constructor throw,
// nothing is stored and the next call tries again.
const plugin::WebClass& WebMethodsClass() {
  // Takes the same array that WebMethodRows returns, so the listed methods and the registered ones
  // cannot drift apart. NewWebMethods is passed as an address and is not run by this line itself.
  // The object it makes, a TWebMethods, adds no fields of its own; state shared between calls
  // belongs in the operations object, not in the instance.
  static const plugin::WebClass webClass(L"TWebMethods", kRows, &NewWebMethods);
  return webClass;
}

// Must run before pages can reach the methods by this path. It also makes the first use of
// WebMethodsClass if nothing has called it yet, and hands over a reference to a static object,
// which outlives this call. The two flags together select what the declaration promises, a kept
// instance and calls on the main thread. The window handlers lean on the latter: TargetWindow
// stores the last window and then works on it in a separate step, so calls running in parallel
// could replace the window in between.
void RegisterWebMethods() { plugin::RegisterWebCall(L"methods", WebMethodsClass(), true, false); }

}  // namespace nimbrel::methods

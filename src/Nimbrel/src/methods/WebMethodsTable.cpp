// The one table of the plug-in's page methods: per method its arguments (request headers, in the
// order of the client's parameters) and the kind of its answer, and the handler that serves it.
// Rows without a handler belong to operations and bridges still to come; they answer "not found"
// until their handler is put in. The page-side client is checked against this table.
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

constexpr AnswerKind NoValue = AnswerKind::None;
constexpr AnswerKind TextValue = AnswerKind::Text;
constexpr AnswerKind BoolValue = AnswerKind::Boolean;
constexpr AnswerKind IntValue = AnswerKind::Integer;
constexpr AnswerKind DateValue = AnswerKind::DateTime;
constexpr AnswerKind JsonValue = AnswerKind::Json;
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
  {L"Download", {Text(L"url"), Text(L"filename"), Text(L"md5"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, nullptr},
  {L"IsDownloading", {Text(L"url"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, nullptr},
  {L"StopDownload", {Text(L"url"), Bool(L"abort")}, BoolValue, nullptr},
  {L"GetAllDownloadUrls", {}, JsonValue, nullptr},
  {L"Install", {Text(L"installFile"), Text(L"cmdline"), Callback(L"onDone")}, BoolValue, nullptr},
  {L"SilentInstall", {Text(L"installFile"), Text(L"cmdline"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, nullptr},
  {L"IsInstalling", {Text(L"cmdline"), Callback(L"onDone")}, BoolValue, nullptr},
  {L"GetAllInstallInfos", {}, JsonValue, nullptr},
  {L"PostMultipartFormData", {Text(L"url"), Json(L"header"), Json(L"data"), Callback2(L"onDone")}, BoolValue, nullptr},
  {L"GetMultipartFormData", {Text(L"url"), Json(L"header"), Callback2(L"onDone")}, BoolValue, nullptr},

  // Identifiers, digests, ciphers and encrypted scripts.
  {L"CreateTimeStamp", {}, TextValue, nullptr},
  {L"CreateAppKey", {Text(L"appId"), Text(L"appSecret"), Text(L"timeStamp")}, TextValue, nullptr},
  {L"CreateGUID", {}, TextValue, nullptr},
  {L"GetStrMd5Code", {Text(L"str")}, TextValue, nullptr},
  {L"GetStrSHA1Code", {Text(L"str")}, TextValue, nullptr},
  {L"AESEncrypt", {Text(L"data"), Text(L"key")}, TextValue, nullptr},
  {L"AESDecrypt", {Text(L"data"), Text(L"key")}, TextValue, nullptr},
  {L"Base64Encode", {Text(L"str")}, TextValue, nullptr},
  {L"Base64Decode", {Text(L"str")}, TextValue, nullptr},
  {L"EvalEncryptScript", {Text(L"encryptScript"), Callback(L"onDone")}, BoolValue, &EvalEncryptScript},

  // Page services.
  {L"GetMemStore", {Text(L"path")}, JsonValue, &GetMemStore},
  {L"SetMemStore", {Text(L"path"), Json(L"value")}, BoolValue, &SetMemStore},
  {L"GetUrlParams", {Text(L"url")}, JsonValue, &GetUrlParams},
  {L"RunFileDialog", {Text(L"type"), Text(L"title"), Text(L"defaultFileName"), Text(L"acceptTypes"), Callback(L"callback")}, BoolValue, &RunFileDialog},

  // System and portal product information.
  {L"GetOSInfo", {}, JsonValue, nullptr},
  {L"GetMacAddress", {}, JsonValue, nullptr},
  {L"GetMemoryStatus", {}, JsonValue, nullptr},
  {L"GetZQPortalAppInfo", {Text(L"filename")}, JsonValue, nullptr},
  {L"GetZQPortalNsrInfos", {Text(L"zqpath")}, JsonValue, nullptr},

  // Files, folders, drives, links, registry, INI files and the clipboard.
  {L"ChangeFileExt", {Text(L"filename"), Text(L"ext")}, TextValue, nullptr},
  {L"ExtractFilePath", {Text(L"filename")}, TextValue, nullptr},
  {L"ExtractFileDir", {Text(L"filename")}, TextValue, nullptr},
  {L"ExtractFileDrive", {Text(L"filename")}, TextValue, nullptr},
  {L"ExtractFileName", {Text(L"filename")}, TextValue, nullptr},
  {L"ExtractFileExt", {Text(L"filename")}, TextValue, nullptr},
  {L"FileExists", {Text(L"filename")}, BoolValue, nullptr},
  {L"GetFileSize", {Text(L"filename")}, IntValue, nullptr},
  {L"GetFileMd5Code", {Text(L"filename")}, TextValue, nullptr},
  {L"GetFileSha1Code", {Text(L"filename")}, TextValue, nullptr},
  {L"GetFileStr", {Text(L"filename"), Bool(L"utf8")}, TextValue, nullptr},
  {L"SaveStrToFile", {Text(L"filename"), Text(L"str"), Text(L"encoding")}, BoolValue, nullptr},
  {L"CopyFile", {Text(L"srcFile"), Text(L"desFile"), Bool(L"failIfExists")}, BoolValue, nullptr},
  {L"DeleteFile", {Text(L"filename")}, BoolValue, nullptr},
  {L"RenameFile", {Text(L"oldname"), Text(L"newname")}, BoolValue, nullptr},
  {L"GetFileVersion", {Text(L"filename")}, TextValue, nullptr},
  {L"GetFileLastModified", {Text(L"filename")}, DateValue, nullptr},
  {L"ExtractZipFile", {Text(L"zipFile"), Text(L"desDir")}, BoolValue, nullptr},
  {L"DirExists", {Text(L"dirname")}, BoolValue, nullptr},
  {L"ForceDir", {Text(L"dirname")}, BoolValue, nullptr},
  {L"RemoveDir", {Text(L"dirname")}, BoolValue, nullptr},
  {L"EmptyDir", {Text(L"dirname"), Bool(L"recursive")}, NoValue, nullptr},
  {L"CopyDir", {Text(L"srcDir"), Text(L"desDir"), Bool(L"ignoreIfExists")}, BoolValue, nullptr},
  {L"GetFilesOfDir", {Text(L"dirname")}, JsonValue, nullptr},
  {L"GetDirInfos", {Text(L"dirname")}, JsonValue, nullptr},
  {L"GetSystemDrive", {}, TextValue, nullptr},
  {L"GetDesktopDir", {Bool(L"common")}, TextValue, nullptr},
  {L"GetFontsDir", {}, TextValue, nullptr},
  {L"GetProgramsDir", {Bool(L"common")}, TextValue, nullptr},
  {L"GetSendToDir", {}, TextValue, nullptr},
  {L"GetStartMenuDir", {Bool(L"common")}, TextValue, nullptr},
  {L"GetStartupDir", {Bool(L"common")}, TextValue, nullptr},
  {L"GetAllDrivers", {}, JsonValue, nullptr},
  {L"DiskFree", {Text(L"drive")}, IntValue, nullptr},
  {L"DiskSize", {Text(L"drive")}, IntValue, nullptr},
  {L"GetPathFromLink", {Text(L"linkfile")}, TextValue, nullptr},
  {L"GetWorkPathFromLink", {Text(L"linkfile")}, TextValue, nullptr},
  {L"SetPathOfLink", {Text(L"linkfile"), Text(L"path")}, BoolValue, nullptr},
  {L"CreateLink", {Text(L"linkfile"), Text(L"programPath"), Text(L"programArg"), Text(L"desc")}, BoolValue, nullptr},
  {L"RegKeyExists", {Text(L"keyname")}, BoolValue, nullptr},
  {L"GetRegKeyValue", {Int(L"root", 0), Text(L"keyname")}, TextValue, nullptr},
  {L"SetRegKeyValue", {Int(L"root", 0), Text(L"keyname"), Text(L"keyvalue")}, BoolValue, nullptr},
  {L"DeleteRegKey", {Int(L"root", 0), Text(L"keyname")}, BoolValue, nullptr},
  {L"GetIniSections", {Text(L"filename")}, JsonValue, nullptr},
  {L"GetIniSectionValues", {Text(L"filename"), Text(L"section")}, JsonValue, nullptr},
  {L"GetIniValue", {Text(L"filename"), Text(L"section"), Text(L"key"), Text(L"def")}, TextValue, nullptr},
  {L"SetIniValue", {Text(L"filename"), Text(L"section"), Text(L"key"), Text(L"value")}, BoolValue, nullptr},
  {L"DeleteIniSection", {Text(L"filename"), Text(L"section")}, BoolValue, nullptr},
  {L"DeleteIniKey", {Text(L"filename"), Text(L"section"), Text(L"key")}, BoolValue, nullptr},
  {L"CopyStrToClip", {Text(L"str")}, BoolValue, nullptr},

  // Processes, environment and libraries.
  {L"GetCommandLine", {}, JsonValue, nullptr},
  {L"CurrentProcessFile", {}, TextValue, nullptr},
  {L"CurrentProcessFilename", {}, TextValue, nullptr},
  {L"CurrentProcessDir", {}, TextValue, nullptr},
  {L"CurrentProcessPath", {}, TextValue, nullptr},
  {L"CurrentProcessId", {}, IntValue, nullptr},
  {L"GetProcessID", {Text(L"procname")}, IntValue, nullptr},
  {L"GetProcessFile", {Int(L"processid", 0)}, TextValue, nullptr},
  {L"KillProcess", {Text(L"procname")}, BoolValue, nullptr},
  {L"Restart", {Text(L"cmdline")}, NoValue, nullptr},
  {L"ExecAndWait", {Text(L"exefile"), Text(L"cmdline"), Int(L"showmode", 1)}, BoolValue, nullptr},
  {L"ShellExecute", {Text(L"opera"), Text(L"filename"), Text(L"params"), Text(L"dir"), Int(L"showmode", 1)}, BoolValue, nullptr},
  {L"createProcess", {Text(L"opera"), Text(L"filename"), Text(L"params"), Text(L"dir"), Int(L"showmode", 1)}, BoolValue, nullptr},
  {L"NeedAdminPrivileges", {Text(L"exefile")}, BoolValue, nullptr},
  {L"LoadLibrary", {Text(L"dllfile")}, IntValue, nullptr},
  {L"FreeLibrary", {Int(L"libModule", 0)}, BoolValue, nullptr},
  {L"EnvVarExists", {Text(L"varname")}, BoolValue, nullptr},
  {L"GetEnvVar", {Text(L"varname")}, TextValue, nullptr},
  {L"SetEnvVar", {Text(L"varname"), Text(L"varvalue")}, BoolValue, nullptr},

  // Host-window commands.
  {L"WindowCommand", {Text(L"command")}, BoolValue, &WindowCommand},
  {L"WindowBox", {}, JsonValue, &WindowBox},
  {L"WindowMove", {Int(L"x", 0), Int(L"y", 0), Int(L"width", 0), Int(L"height", 0)}, BoolValue, &WindowMove},
  {L"WindowBringToTop", {}, BoolValue, &WindowBringToTop},
  {L"WindowIsZoomed", {}, BoolValue, &WindowIsZoomed},
  {L"WindowIsIconic", {}, BoolValue, &WindowIsIconic},

  // The sibling product on its removable drive.
  {L"KWBInserted", {}, BoolValue, nullptr},
  {L"KWBID", {}, TextValue, nullptr},
  {L"KWBVersion", {}, TextValue, nullptr},
  {L"KWBLocalMirrorPath", {}, TextValue, nullptr},
  {L"KWBDriver", {}, TextValue, nullptr},
  {L"KWBExistApp", {Text(L"appId"), Text(L"kwbSoftId")}, JsonValue, nullptr},
  {L"KWBUserDataPath", {Text(L"productCode")}, TextValue, nullptr},
  {L"KWBLocalAppPath", {Text(L"productCode")}, TextValue, nullptr},
  {L"KWBAppInstallPath", {Text(L"appId")}, TextValue, nullptr},
  {L"KWBAddApp", {Json(L"app"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, nullptr},
  {L"KWBInstallApp", {Text(L"appId"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, nullptr},
  {L"KWBGetAllAddApps", {}, JsonValue, nullptr},
  {L"KWBGetAllInstallApps", {}, JsonValue, nullptr},
  {L"KWBAddTaxpayer", {Json(L"data")}, BoolValue, nullptr},
  {L"KWBDelTaxpayer", {Text(L"nsrsbh")}, BoolValue, nullptr},
  {L"KWBGetTaxpayers", {Text(L"nsrsbh")}, JsonValue, nullptr},
  {L"KWBModifyTaxpayer", {Text(L"sh"), Json(L"data")}, BoolValue, nullptr},
  {L"KWBShowPanel", {}, BoolValue, nullptr},
  {L"KWBPullOut", {}, BoolValue, nullptr},
  {L"KWBOnPullOut", {Callback(L"callback")}, BoolValue, nullptr},
  {L"KWBOnPullIn", {Callback(L"callback")}, BoolValue, nullptr},
  {L"KWBRunBsSoft", {Text(L"kwbSoftId"), Json(L"options"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, nullptr},
  {L"KWBAppInitToLocal", {Text(L"kwbSoftId"), Json(L"options"), Callback(L"onProgress"), Callback(L"onDone")}, BoolValue, nullptr},
  {L"KWBGetQovInfo", {Text(L"nsrsbh")}, JsonValue, nullptr, kNoClientMember},

  // The application repository and the usage keeper.
  {L"AppRepoEnable", {}, BoolValue, nullptr},
  {L"AppRepoRootPath", {}, TextValue, nullptr},
  {L"AppRepoLibFile", {}, TextValue, nullptr},
  {L"AppRepoPIDList", {}, JsonValue, nullptr},
  {L"AppRepoAdd", {Text(L"pid"), Text(L"version"), Text(L"path"), Json(L"option")}, BoolValue, nullptr},
  {L"AppRepoUpdate", {Text(L"pid"), Text(L"version"), Text(L"path")}, BoolValue, nullptr},
  {L"AppRepoDelete", {Text(L"pid")}, BoolValue, nullptr},
  {L"AppRepoQuery", {Text(L"pid")}, JsonValue, nullptr},
  {L"AppRepoKeeper", {Text(L"pid"), Text(L"appPath"), Json(L"option")}, BoolValue, nullptr},
  {L"AppRepoExtCount", {Text(L"pid")}, IntValue, nullptr},
  {L"AppRepoExtGet", {Text(L"pid"), Text(L"key")}, TextValue, nullptr},
  {L"AppRepoExtSet", {Text(L"pid"), Text(L"key"), Text(L"value")}, BoolValue, nullptr},
  {L"AppRepoExtDelete", {Text(L"pid"), Text(L"key")}, BoolValue, nullptr},
  {L"AppRepoExtEnum", {Text(L"pid"), Int(L"index", -1)}, JsonValue, nullptr},

  // Usage tracking.
  {L"HotGatherEnable", {}, BoolValue, nullptr},
  {L"HotGatherTrack", {Text(L"uid"), Text(L"pid"), Text(L"theme"), Text(L"data")}, BoolValue, nullptr},

  // The account module and the web-login forms.
  {L"KQAccountEnable", {}, BoolValue, nullptr},
  {L"KQAccountConfig", {Text(L"appId"), Text(L"appSecret")}, BoolValue, nullptr},
  {L"KQAccountAppID", {}, TextValue, nullptr},
  {L"KQAccountSecret", {}, TextValue, nullptr},
  {L"KQAccountGetDomain", {}, TextValue, nullptr},
  {L"KQAccountSetDomain", {Text(L"domain")}, NoValue, nullptr},
  {L"KQAccountLogined", {}, BoolValue, nullptr},
  {L"KQAccountGetLoginedUser", {}, JsonValue, nullptr},
  {L"KQAccountSetLoginedUser", {Json(L"data")}, BoolValue, nullptr},
  {L"KQAccountOnLoginUserChanged", {Callback(L"callback")}, BoolValue, nullptr},
  {L"WebFormEnable", {}, BoolValue, nullptr},
  {L"WebFormGetCompanyBindType", {}, TextValue, nullptr},
  {L"WebFormSetCompanyBindType", {Text(L"bindType")}, NoValue, nullptr},
  {L"WebFormShow", {Text(L"url"), Int(L"width", 0), Int(L"height", 0), Json(L"styles")}, IntValue, nullptr},
  {L"WebFormShowModal", {Text(L"url"), Int(L"width", 0), Int(L"height", 0), Callback(L"onDone")}, BoolValue, nullptr},
  {L"WebFormOnAddCompany", {Callback(L"callback")}, BoolValue, nullptr},
  {L"WebFormOnUpdateUserInfo", {Callback(L"callback")}, BoolValue, nullptr},
  {L"WebFormOnGetMessage", {Callback2(L"callback")}, BoolValue, nullptr},
};
// clang-format on

std::unique_ptr<WebObject> NewWebMethods() { return std::make_unique<TWebMethods>(); }

}  // namespace

std::span<const plugin::MethodRow> WebMethodRows() { return kRows; }

const plugin::WebClass& WebMethodsClass() {
  static const plugin::WebClass webClass(L"TWebMethods", kRows, &NewWebMethods);
  return webClass;
}

void RegisterWebMethods() { plugin::RegisterWebCall(L"methods", WebMethodsClass(), true, false); }

}  // namespace nimbrel::methods

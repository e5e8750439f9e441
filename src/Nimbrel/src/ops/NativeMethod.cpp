/*
 * Builds one process-wide operations object on demand and resolves the settings that pages ask
 * for. The area code comes from the explicit value, then a JSON file under the host folder, then
 * an INI file. For the download folder, drive facts are gathered here and judged by
 * ChooseDownloadDir; the answer is cached and, when the choice says so, written back. HTTP
 * settings go straight to the shared client and are not held here. Helper objects are made lazily
 * until destruction starts, and release drops the outside interface reference before the object
 * itself.
 */
#include "NativeMethod.h"

#include "Http/HttpClientIntf.h"
#include "Json/JsonIntf.h"
#include "OsTools/DiskInfo.h"
#include "OsTools/FileFacts.h"
#include "SettingsRules.h"
#include "Text/PathText.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/ModulePath.h"
#include "workers/TraceLog.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::ops {
namespace {

constexpr wchar_t kInstallPathSection[] = L"07770100010000";
constexpr wchar_t kInstallPathKey[] = L"DownloadDir";

std::wstring WithoutBackslash(std::wstring folder) {
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

// "D:\Soft\x" gives "D:\". A text without a colon in second place, such as a UNC path, gives "",
// which IsFixedDrive answers with false.
std::wstring DriveRootOf(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2) + L"\\";
  return L"";
}

bool IsFixedDrive(const std::wstring& root) {
  return !root.empty() && ::GetDriveTypeW(root.c_str()) == DRIVE_FIXED;
}

// The holder is a static inside a function, so it exists from the first call on. Being a pointer,
// it can be emptied by ReleaseNativeInstance and filled again by a later NativeInstance.
std::unique_ptr<TNativeMethod>& Instance() {
  static std::unique_ptr<TNativeMethod> instance;
  return instance;
}

}  // namespace

SettingsPlaces SettingsPlaces::OfThisProcess() {
  SettingsPlaces places;
  places.hostFolder = text::FolderOf(win::ModulePath(nullptr));
  wchar_t windows[MAX_PATH] = {};
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  // The first two characters of the Windows folder are its drive: "C:\Windows" gives "C:".
  places.commonFolder = std::wstring(windows, 2) + L"\\Tamberk\\Common\\";
  places.installPathIni =
      win::AnsiToWide(ostools::SystemDriveEnv()) + L"\\Tamberk\\Common\\installpath.ini";
  return places;
}

TNativeMethod::TNativeMethod(SettingsPlaces places) : places_(std::move(places)) {}

TNativeMethod::~TNativeMethod() {
  // Must be set before the workers are cleared: code that asks for a helper object while Clear or
  // Purge runs then gets nullptr instead of creating a fresh one. The members go after this body
  // in reverse order of declaration: attached_, memStore_, window_.
  destroying_ = true;
  try {
    if (auto list = workers::ExistingGlobalWorkerList()) {
      list->Clear(L"");
      list->Purge();
    }
  } catch (const std::exception& e) {
    ::OutputDebugStringA((std::string("[TNativeMethod.Destroy]") + e.what()).c_str());
  }
}

TWindowMethod* TNativeMethod::Window() {
  if (destroying_) return nullptr;
  if (!window_) window_ = std::make_unique<TWindowMethod>();
  return window_.get();
}

TAttachedObjects* TNativeMethod::Attached(std::unique_ptr<TAttachedObjects> (*make)()) {
  if (destroying_) return nullptr;
  // Only the call that finds nothing attached runs its `make`; later callers get the first object
  // whatever function they pass.
  if (!attached_) attached_ = make();
  return attached_.get();
}

TMemStore* TNativeMethod::MemStore() {
  if (destroying_) return nullptr;
  if (!memStore_) memStore_ = std::make_unique<TMemStore>();
  return memStore_.get();
}

void TNativeMethod::SetLastWindowHandle(HWND window) {
  // Stored here as well as in the window object, so the handle is kept even when Window() gives
  // nullptr.
  lastWindow_ = window;
  if (TWindowMethod* w = Window()) w->SetHandle(window);
}

std::wstring TNativeMethod::ReadEnviAreaCode(bool& found) {
  found = false;
  const std::wstring file = places_.hostFolder + L"Config\\EnviParams.cfg";
  if (!win::FileExists(file)) return L"";
  try {
    json::IJsonValuePtr content = json::JsonValueFromFile(file);
    if (content->Kind() != json::jvObject) return L"";
    // From here the file counts as the source even if it lacks the member: the empty result then
    // ends the search and becomes "000000", and the INI file is not asked. A root that is no
    // object leaves found false, so the INI file is tried.
    found = true;
    json::IJsonValuePtr value = content->AsObject()->ValueByPath(L"EnviParams.areaCode");
    return value ? value->AsString() : L"";
  } catch (const std::exception&) {
    found = false;  // unreadable: the next source
    return L"";
  }
}

std::wstring TNativeMethod::ReadCommonIniAreaCode(bool& found) {
  found = false;
  // Reading has a side effect: the common folder is created even when there is no INI file in it.
  win::CreateFolderTree(places_.commonFolder);
  const std::wstring ini = places_.commonFolder + L"KQCommon.ini";
  if (!win::FileExists(ini)) return L"";
  const auto code = AreaCodeFromCommonIni(ostools::ReadIniValue(ini, L"QYXX", L"SWJGDM", L""),
                                          ostools::ReadIniValue(ini, L"Common", L"Areacode", L""));
  found = code.has_value();
  return code.value_or(L"");
}

std::wstring TNativeMethod::GetAreaCode() {
  // A code found in a file is not copied to areaCode_, so the files are read again on each call
  // until SetAreaCode gives a non-empty code.
  std::wstring code = areaCode_;
  if (code.empty()) {
    bool found = false;
    code = ReadEnviAreaCode(found);
    if (!found) code = ReadCommonIniAreaCode(found);
  }
  return NormaliseAreaCode(code);
}

std::wstring TNativeMethod::GetDownloadDir() {
  if (!downloadDir_.empty()) return downloadDir_;
  DownloadDirFacts facts;
  facts.configured =
      ostools::ReadIniValue(places_.installPathIni, kInstallPathSection, kInstallPathKey, L"");
  // This part only collects facts. With nothing configured, the defaults stay: not on a fixed
  // drive, free space -1, folder absent.
  if (!facts.configured.empty()) {
    const std::wstring root = DriveRootOf(facts.configured);
    facts.configuredOnFixedDrive = IsFixedDrive(root);
    facts.configuredFreeBytes = facts.configuredOnFixedDrive ? ostools::GetDiskFreeBytes(root) : -1;
    facts.configuredExists = win::FolderExists(ostools::HostRelativePath(facts.configured));
  }
  for (const std::string& ansiRoot : ostools::GetLogicalDriveList()) {
    DriveFacts drive;
    drive.root = win::AnsiToWide(ansiRoot);
    drive.fixed = IsFixedDrive(drive.root);
    // Other drive types stay in the list with free space -1 and are not probed further;
    // ChooseDownloadDir skips them by the fixed flag.
    if (drive.fixed) {
      drive.freeBytes = ostools::GetDiskFreeBytes(drive.root);
      drive.hasKQDownload = win::FolderExists(drive.root + L"KQDownload");
    }
    facts.drives.push_back(drive);
  }
  const DownloadDirChoice choice = ChooseDownloadDir(facts);
  // SetDownloadDir strips trailing slashes, writes the INI file and fills the cache. A choice that
  // needs no storing is cached exactly as configured.
  if (choice.store) {
    SetDownloadDir(choice.folder);
  } else {
    downloadDir_ = choice.folder;
  }
  return downloadDir_;
}

void TNativeMethod::SetDownloadDir(const std::wstring& folder) {
  downloadDir_ = WithoutBackslash(folder);
  // WritePrivateProfileStringW can create the file but not its folder, so the folder has to exist
  // first.
  win::CreateFolderTree(text::FolderOf(places_.installPathIni));
  ::WritePrivateProfileStringW(kInstallPathSection, kInstallPathKey, downloadDir_.c_str(),
                               places_.installPathIni.c_str());
}

bool TNativeMethod::HttpConfig(const std::wstring& config) {
  // Parsing comes before the first setter, so a text that is no object changes nothing. Afterwards
  // each member is applied on its own, and an absent one leaves the client's present setting
  // alone.
  const json::IJsonObjectPtr settings = json::JsonObjectFromText(config);
  http::IHttpClient* client = http::SharedHttpClient();
  if (json::IJsonValuePtr v = settings->Values(L"agent")) client->SetAgent(v->AsString());
  if (json::IJsonValuePtr v = settings->Values(L"accessType")) {
    const std::wstring type = v->AsString();
    // Stays in force for a type that matches none of the names below, so an unknown word means
    // direct access.
    http::THttpAccessType access = http::THttpAccessType::hatDirectToInternet;
    if (text::WideEqualsNoCase(type, L"useWinhttpConfig")) {
      access = http::THttpAccessType::hatUseWinHttpConfig;
    } else if (text::WideEqualsNoCase(type, L"usePreConfig")) {
      access = http::THttpAccessType::hatUseIEConfig;
    } else if (text::WideEqualsNoCase(type, L"useProxy")) {
      access = http::THttpAccessType::hatUseProxy;
    }
    client->SetAccessType(access);
  }
  if (json::IJsonValuePtr v = settings->Values(L"timeout"))
    client->SetTimeOut(uint32_t(v->AsInteger()));
  if (json::IJsonValuePtr v = settings->Values(L"proxy")) client->SetProxy(v->AsString());
  if (json::IJsonValuePtr v = settings->Values(L"proxyUser")) client->SetProxyUser(v->AsString());
  if (json::IJsonValuePtr v = settings->Values(L"proxyPassword"))
    client->SetProxyPassword(v->AsString());
  if (json::IJsonValuePtr v = settings->Values(L"retryTimes")) {
    client->SetDownloadRequestTimes(uint32_t(v->AsInteger()));
    // A retry count of 0 is raised to 1, so at least one request is made.
    if (client->DownloadRequestTimes() == 0) client->SetDownloadRequestTimes(1);
  }
  return true;
}

void TNativeMethod::Log(const std::wstring& text) { workers::WriteTraceLog(text); }

TNativeMethod& NativeInstance() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<TNativeMethod>();
  return *instance;
}

nimbrel::INativeMethod*& NativeMethodVariable() {
  static nimbrel::INativeMethod* reference = nullptr;
  return reference;
}

void ReleaseNativeInstance() {
  // The variable is emptied before Release runs, so nobody can pick up the reference while it is
  // being given back. The operations object is still alive at this point and goes last.
  if (nimbrel::INativeMethod* reference = std::exchange(NativeMethodVariable(), nullptr)) {
    reference->Release();
  }
  Instance().reset();
}

}  // namespace nimbrel::ops

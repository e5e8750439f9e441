/*
 * Starts the process and holds its shared state. initsystem first merges the settings (defaults,
 * two-argument form, program INI, command line, manifest), then starts the browser engine or falls
 * back to Internet Explorer, and last may check for a running instance. The manifest is applied
 * through a host object: one writes to the live store, the other to a store of its own. Start-up
 * settings that other threads need are changed under crossThreadLock_ once those threads may read
 * them, and are handed out as copies made under the same lock.
 */
#include "shell/Quillon.h"

#include <atomic>
#include <memory>
#include <optional>

#include "Text/ValueText.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/MachineId.h"
#include "Win/ModulePath.h"
#include "Win/ProcessInfo.h"
#include "rules/Manifest.h"
#include "rules/StartupParams.h"
#include "shell/AppIcon.h"
#include "shell/ConfigFiles.h"
#include "shell/QuillonMacros.h"

namespace shell {

namespace {

std::atomic<bool> gDebug{false};  // read by every thread that logs

std::vector<std::wstring> CommandLineParams() {
  // The first element is the program itself; without it, the counts and positions below refer to
  // arguments only.
  auto args = rules::SplitCommandLine(::GetCommandLineW());
  if (!args.empty()) args.erase(args.begin());
  return args;
}

std::wstring Pid() { return std::to_wstring(::GetCurrentProcessId()); }

void Log(const std::wstring& line) { win::WriteLogMsgW(line); }

std::wstring RunStateFile() { return TQuillon::LibraryFolder() + L"Config\\userConfig.ini"; }

// A reference "configuration<delimiter>section<delimiter>key" resolved in `store`; a malformed
// one, or one to a configuration the store lacks, is logged and answers "".
std::wstring ResolveLogged(rules::TConfigsManage& store, const std::wstring& reference,
                           const std::wstring& def, wchar_t delimiter) {
  std::wstring error;
  std::wstring value = rules::ResolveConfigReference(store, reference, def, delimiter, &error);
  if (!error.empty()) Log(error);
  return value;
}

// Connects the manifest rules to the live process: configurations go into the shared store and
// references are resolved by the frame object. A derived host that replaces only those two still
// reads the real run state, writes the real log and sets the real debug flag.
class QuillonManifestHost : public rules::IManifestHost {
 public:
  explicit QuillonManifestHost(TQuillon& q) : q_(q) {}
  std::wstring LibraryFolder() override { return TQuillon::LibraryFolder(); }
  bool AppendConfig(const std::wstring& name, const std::wstring& file) override {
    return GetConfigsManage().AppendConfig(name, file);
  }
  std::wstring ResolveCfgRef(const std::wstring& ref, const std::wstring& def,
                             wchar_t delimiter) override {
    return q_.ResolveCfgRef(ref, def, delimiter);
  }
  std::wstring GetAppRunState(const std::wstring& name, const std::wstring& def) override {
    return q_.GetAppRunState(name, def);
  }
  // The qualifier is needed: a plain Log would find this method again and recurse without end.
  void Log(const std::wstring& line) override { shell::Log(line); }
  void SetDebugFlag(bool on) override { gDebug = on; }

 private:
  TQuillon& q_;
};

// A manifest step into a record of the caller's own: the configurations the manifest names go
// into a store of its own (with the step's macros), so that nothing the frame object's readers
// use without a lock changes. Any thread.
class AsideManifestHost final : public QuillonManifestHost {
 public:
  // The macro list is held by reference, so it must outlive this host; macros added to it while
  // the manifest is applied take effect in file names expanded afterwards.
  AsideManifestHost(TQuillon& q, const rules::TMacroList& macros)
      : QuillonManifestHost(q),
        files_([&macros](const std::wstring& text) { return macros.Expand(text); }),
        store_(files_) {}
  bool AppendConfig(const std::wstring& name, const std::wstring& file) override {
    return store_.AppendConfig(name, file);
  }
  std::wstring ResolveCfgRef(const std::wstring& ref, const std::wstring& def,
                             wchar_t delimiter) override {
    return ResolveLogged(store_, ref, def, delimiter);
  }

 private:
  // Must stay declared above store_, which is built on it; members are initialised in declaration
  // order.
  SystemConfigFiles files_;
  rules::TConfigsManage store_;
};

[[noreturn]] void EndOnBrokenManifest() {
  ::MessageBoxW(nullptr, L"MainFest.cfg配置有错误，请检查！", L"错误",
                MB_OK | MB_ICONERROR | MB_TOPMOST);
  win::TerminateSelf();
  ::ExitProcess(DWORD(-1));  // not reached
}

// The manifest's text: `handedOver` (the host's) when not empty, else "MainFest.Dat" or
// "MainFest.cfg" of the library's folder; none when there is no manifest. A manifest file that
// cannot be read ends the process after a message box.
std::optional<std::wstring> ManifestText(std::wstring handedOver) {
  const std::wstring folder = TQuillon::LibraryFolder();
  Log(L"LoadFromMainFest " + folder);
  if (!handedOver.empty()) return handedOver;
  // "MainFest.Dat" wins when both exist. One that exists but cannot be read ends the process and
  // does not lead on to "MainFest.cfg".
  for (const wchar_t* file : {L"MainFest.Dat", L"MainFest.cfg"}) {
    const std::wstring path = folder + file;
    if (!win::FileExists(path)) continue;
    std::wstring text;
    if (!ReadTextFile(path, text)) {
      Log(L"MainFest.cfg配置有错误，请检查！" + path);
      EndOnBrokenManifest();
    }
    // An empty file still counts as a manifest: its "" goes on to be parsed, unlike the nullopt
    // below, which skips that step.
    return text;
  }
  return std::nullopt;
}

// Runs `apply`, which applies a manifest's text; one that is no JSON object ends the process after
// a message box.
template <typename Apply>
void ApplyManifestOrEnd(Apply&& apply) {
  try {
    apply();
  } catch (const rules::EManifestError& e) {
    // Each EManifestError ends the process; NotJson decides only whether the line is logged here.
    if (e.NotJson()) Log(L"MainFest.cfg配置有错误，请检查！" + win::Utf8ToWide(e.what()));
    EndOnBrokenManifest();
  }
}

}  // namespace

bool IsDebugEnabled() { return gDebug; }
void SetDebugEnabled(bool on) { gDebug = on; }

std::wstring TQuillon::LibraryFolder() { return win::GetModuleDir(); }

// Whether this is a sub-process is settled once, from the command line. Until a real engine is
// set, the stand-by engine refuses to start, so initsystem would take the Internet Explorer
// branch.
TQuillon::TQuillon()
    : gKqShareMem("kqWebBrowserShareMemKey", false),
      gKqPreRunProcMem("kqWebPreRunProcShareMemKey", false),
      isSubProcess_(rules::IsSubProcessArguments(CommandLineParams())),
      engine_(&NoEngineStartup()),
      windows_(&DefaultShellWindows()) {
  FlstMacro.Reset(LibraryFolder());
}

TQuillon::~TQuillon() = default;

bool TQuillon::initsystem() {
  // Has to come first: gIsUseCef and the class-room settings tested below are filled in here.
  MergeStartupParams();
  rules::TControlParams& cp = ControlParams;
  // The engine's answer replaces the setting, so after a failed start the rest of the program also
  // sees Internet Explorer as the core.
  if (cp.gIsUseCef) cp.gIsUseCef = engine_->InitCefCore(*this);
  if (cp.gIsUseCef) {
    engine_->RegisterNativeScheme(LibraryFolder());
  } else {
    engine_->SetIEFeatureControl();
  }
  engine_->InstallNativeSchemeHooks();
  processMessageHook_ = [this] { windows_->ProcessMessages(); };
  // A false from here means that another instance is running and this start should be given up.
  if (cp.gUserTamberkClassRoom) return CheckClassRoomInstance();
  return true;
}

void TQuillon::MergeStartupParams() {
  rules::TControlParams& cp = ControlParams;
  rules::SetStartupDefaults(cp);
  const auto params = CommandLineParams();
  // Runs before the two early returns, so sub-processes and pre-run processes get these settings
  // too.
  rules::ApplyTwoArgumentForm(cp, params);
  // A sub-process stops here: it reads no program INI or manifest, publishes nothing and loads no
  // icon.
  if (isSubProcess_) return;
  if (cp.bIsPreRun) {
    cp.bInSubProc = true;
    return;
  }
  ReadProgramIni();
  ReadCommandLine(params);
  // Follows the INI and the command line because it starts from sMainFestContent, the manifest
  // text handed over, and looks for a file only when that is empty.
  LoadFromMainFest();
  // Publishes the settings as they stand before FinishStartupParams; what that step changes is not
  // in the published copy.
  PublishQuillon();
  rules::FinishStartupParams(cp);
  // The result is ignored on purpose of the flow: a missing icon does not stop the start.
  if (!cp.ico.empty()) SetAppIcon(cp.ico);
}

void TQuillon::ReadProgramIni() {
  std::wstring name = win::ModulePath(nullptr);
  // With no backslash, npos + 1 wraps to 0 and the whole name is kept. "C:\App\my.tool.exe"
  // becomes "my.tool.exe", then "my.tool", so "my.tool.ini" is looked for in the library's folder,
  // not the program's.
  name = name.substr(name.find_last_of(L'\\') + 1);
  const size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  const std::wstring ini = LibraryFolder() + name + L".ini";
  if (!win::FileExists(ini)) return;
  rules::ApplyProgramIni(ControlParams, [&](std::wstring_view key, std::wstring_view def) {
    return ReadIniString(ini, L"system", std::wstring(key), std::wstring(def));
  });
}

void TQuillon::ReadCommandLine(const std::vector<std::wstring>& params) {
  Log(L"进程创建  = " + Pid() + L" ParamCount=" + std::to_wstring(params.size()));
  Log(std::wstring(L"进程创建 Params --: ") + ::GetCommandLineW());
  // The settings are applied inside the condition; the answer only decides whether Internet
  // Explorer mode is logged.
  if (rules::ApplyCommandLine(ControlParams, params)) {
    Log(L"CurrentProcessId = " + Pid() + L" 当前以IE浏览器模式运行！");
  }
}

void TQuillon::LoadFromMainFest() {
  // Read before the lock is taken, so that neither the file access nor a message box about an
  // unreadable file holds up other threads.
  const std::optional<std::wstring> text = ManifestText(ControlParams.sMainFestContent);
  if (!text) return;
  QuillonManifestHost host(*this);
  ApplyManifestOrEnd([&] {
    // Covers the settings, macros and offline hosts while they change. As the lock lives inside
    // the lambda, a manifest error releases it before ApplyManifestOrEnd shows its message box.
    // The host's callbacks run with it held.
    std::lock_guard lock(crossThreadLock_);
    rules::ApplyManifest(*text, isSubProcess_, ControlParams, FlstMacro, FlstOffLineHost, host);
  });
}

// Applies the manifest to a scratch record and answers the three product texts from it, leaving
// ControlParams, the live macros and the offline hosts untouched. Without a manifest the current
// texts come back unchanged.
TQuillon::ProductTexts TQuillon::ManifestProductTexts() {
  rules::TControlParams record;
  std::wstring handedOver;
  {
    // Held only for the copies; reading and parsing the manifest then work on local data.
    std::lock_guard lock(crossThreadLock_);
    record.ProductCode = ControlParams.ProductCode;
    record.version = ControlParams.version;
    record.AreaCode = ControlParams.AreaCode;
    handedOver = ControlParams.sMainFestContent;
  }
  if (const std::optional<std::wstring> text = ManifestText(handedOver)) {
    // Declared before the host, which keeps a reference to it.
    rules::TMacroList macros;
    rules::HostList hosts;
    AsideManifestHost host(*this, macros);
    ApplyManifestOrEnd(
        [&] { rules::ApplyManifest(*text, isSubProcess_, record, macros, hosts, host); });
  }
  return {record.ProductCode, record.version, record.AreaCode};
}

// Copies the settings as text into the "Quillon" configuration, where references resolved by
// ResolveCfgRef can reach them. It is a snapshot: a later change has to be written there as well,
// as SwitchToHttpProtocol does.
void TQuillon::PublishQuillon() {
  rules::TBaseConfigSection* quillon = GetConfigsManage().GetConfigEx(L"Quillon");
  for (const auto& v :
       rules::QuillonSummary(ControlParams, win::GetMachineId(), windows_->IsWorkbenchTabMode())) {
    quillon->SetParamsValue(v.section, v.key, v.value);
  }
}

bool TQuillon::CheckClassRoomInstance() {
  const rules::TControlParams& cp = ControlParams;
  const std::wstring name =
      rules::ClassRoomMutexName(win::ModulePath(nullptr), cp.TamberkClassRoomMutex, cp.gsFrameCode);
  classRoomMutex_.reset(::CreateMutexW(nullptr, TRUE, name.c_str()));
  // CreateMutexW also gives a valid handle when the mutex already exists, so only the last error
  // tells the cases apart; no other system call belongs in between. Any other outcome lets the
  // start go on.
  if (::GetLastError() != ERROR_ALREADY_EXISTS) return true;
  // Drops this process's handle, so that it does not keep the name in use after the running
  // instance ends.
  classRoomMutex_.reset();
  Log(L"发现该进程已经存在，本次启动将取消。");
  // Window handles have 32 significant bits; going through INT_PTR sign-extends the stored int to
  // pointer width.
  const HWND running = reinterpret_cast<HWND>(static_cast<INT_PTR>(GetRunningInstanceHandle()));
  if (running) ::SetForegroundWindow(running);
  return false;
}

int TQuillon::GetRunningInstanceHandle() {
  const std::wstring file =
      LibraryFolder() + rules::RunningInstanceFileName(ControlParams.gsFrameCode);
  // A missing file, a missing key or a text that is no number gives 0, and the caller then brings
  // no window forward.
  return text::StrToIntDef(
      ReadIniString(file, L"TfrmSubBrowser", ControlParams.gUseMutex ? L"MutexHandle" : L"Handle",
                    L"0"),
      0);
}

void TQuillon::LoadOfflineBuffer() {
  if (!FlstOffLineHost.empty()) engine_->LoadOfflineBuffer(*this);
}

std::wstring TQuillon::GetBufferDir(const std::wstring& url, std::wstring* host) {
  std::lock_guard lock(crossThreadLock_);
  return rules::FindBufferDir(FlstOffLineHost, url, host);
}

std::wstring TQuillon::StartUrl() const {
  std::lock_guard lock(crossThreadLock_);
  // The copy is made before the lock is released, so the caller never holds a reference into
  // ControlParams.
  return ControlParams.surl;
}

TQuillon::ProductTexts TQuillon::ReadProductTexts() const {
  std::lock_guard lock(crossThreadLock_);
  return {ControlParams.ProductCode, ControlParams.version, ControlParams.AreaCode};
}

bool TQuillon::AppendForm(const std::string& name, void* form) {
  // An empty name is refused here, before it reaches the list; RegContext makes no such test.
  return !name.empty() && FlstForms.Insert(name, form);
}

void* TQuillon::GetForm(const std::string& name) const {
  rules::TStrOrderListNode* node = nullptr;
  // `node` is read only after a successful search; an unknown name answers null.
  return FlstForms.Search(name, &node) ? node->Data : nullptr;
}

bool TQuillon::DeleteFrom(const std::string& name) {
  return !name.empty() && FlstForms.Delete(name);
}

bool TQuillon::RegContext(const std::string& name, void* context) {
  return FLstContext.Insert(name, context);
}

// The name alone decides what is removed; the context pointer is not compared.
bool TQuillon::UnRegContext(const std::string& name, void*) { return FLstContext.Delete(name); }

void* TQuillon::GetContext(const std::string& name) const {
  rules::TStrOrderListNode* node = nullptr;
  return FLstContext.Search(name, &node) ? node->Data : nullptr;
}

bool TQuillon::isCanSwitchtoHttp() {
  // Needs the switchhttps setting, a start URL that is still https and no switch made before. The
  // log line below appears whichever of the three is lacking.
  const bool can =
      ControlParams.Browser.switchhttps && rules::IsHttpsProtocol(StartUrl()) && !FHttpsSwitched;
  if (!can) Log(L"协议自动切换未开启browser switchhttps");
  return can;
}

std::wstring TQuillon::SwitchToHttpProtocol() {
  if (rules::IsHttpsProtocol(ControlParams.surl)) {
    {
      // Only the write is locked: StartUrl may be copying the same string on another thread.
      std::lock_guard lock(crossThreadLock_);
      ControlParams.surl = rules::HttpsToHttp(ControlParams.surl);
    }
    // Keeps the published start page in step with ControlParams. A URL that is not https skips
    // both updates and is answered as it is.
    GetConfigsManage()
        .GetConfigEx(L"Quillon")
        ->SetParamsValue(L"System", L"IndexPage", ControlParams.surl);
  }
  return ControlParams.surl;
}

bool TQuillon::bIsSwitchedHttpProtocol() const {
  // Compares with the source URL, so any later change of an https start URL counts as switched,
  // not just one to http.
  return rules::IsHttpsProtocol(ControlParams.sSrcUrl) &&
         ControlParams.sSrcUrl != ControlParams.surl;
}

void TQuillon::SaveAppRunState(const std::wstring& name, const std::wstring& value) {
  // The profile call creates a missing file but not a missing folder.
  win::CreateFolderTree(LibraryFolder() + L"Config\\");
  ::WritePrivateProfileStringW(L"System", name.c_str(), value.c_str(), RunStateFile().c_str());
}

std::wstring TQuillon::GetAppRunState(const std::wstring& name, const std::wstring& def) {
  return ReadIniString(RunStateFile(), L"System", name, def);
}

void TQuillon::SaveCookies() {
  if (ControlParams.Browser.SaveCookies) engine_->FlushCookies();
}

std::wstring TQuillon::ResolveCfgRef(const std::wstring& reference, const std::wstring& def,
                                     wchar_t delimiter) {
  return ResolveLogged(GetConfigsManage(), reference, def, delimiter);
}

TQuillon& GetQuillon() {
  static std::unique_ptr<TQuillon> quillon;
  // The pointer stays null until the constructor returns, so nothing the constructor runs may call
  // GetQuillon: it would build a second object. The test is not synchronised, so the first call
  // must be over before other threads call it.
  if (!quillon) quillon = std::make_unique<TQuillon>();
  return *quillon;
}

std::wstring ExpandQuillonMacros(const std::wstring& text) {
  // Looks the frame object up at each call, so the configuration store can be created with this
  // function before the frame object exists.
  return GetQuillon().SetMacroValue(text);
}

}  // namespace shell

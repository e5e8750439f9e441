#pragma once
// The framework library's one process-wide object: the start-up record and its merge, the
// named contexts and forms, the manifest's macros and offline-cache hosts, the two
// cross-process blocks and the run-state file. Main thread only, except where noted.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "Win/Handle.h"
#include "rules/ControlParams.h"
#include "rules/Macros.h"
#include "rules/OrderList.h"
#include "rules/QuillonText.h"
#include "rules/StartupParams.h"
#include "shell/EngineSeam.h"
#include "shell/ShareMem.h"
#include "shell/WindowSeam.h"

namespace shell {

class TQuillon {
 public:
  TQuillon();
  virtual ~TQuillon();
  TQuillon(const TQuillon&) = delete;
  TQuillon& operator=(const TQuillon&) = delete;

  // The whole start-up: defaults, program INI, command line, manifest, publishing "Quillon",
  // engine start, scheme hooks, class-room check. False only when the class-room mode finds a
  // running instance.
  bool initsystem();
  // The manifest step of the merge; a broken manifest ends the process after a message box.
  void LoadFromMainFest();
  void LoadOfflineBuffer();
  // Buffer folder whose host prefix begins the URL ("" when none) and that prefix. Any thread
  // (the engine's I/O thread routes every request through it).
  std::wstring GetBufferDir(const std::wstring& url, std::wstring* host);
  // The start URL (`surl`) for threads other than the main one. Any thread.
  std::wstring StartUrl() const;
  std::wstring SetMacroValue(const std::wstring& text) const { return FlstMacro.Expand(text); }

  // Named forms and contexts (ANSI names, compared exactly); never overwritten.
  bool AppendForm(const std::string& name, void* form);
  void* GetForm(const std::string& name) const;
  bool DeleteFrom(const std::string& name);
  bool RegContext(const std::string& name, void* context);
  bool UnRegContext(const std::string& name, void* context);  // the pointer is not compared
  void* GetContext(const std::string& name) const;

  // Any thread.
  void AddBubbleCnt() { ::InterlockedIncrement(&FPopBubbleCnt); }
  void DecBubbleCnt() { ::InterlockedDecrement(&FPopBubbleCnt); }
  LONG PopBubbleCnt() const { return FPopBubbleCnt; }

  // Any thread (the cache's resource handling asks it on the I/O thread).
  bool isCanSwitchtoHttp();
  std::wstring SwitchToHttpProtocol();
  bool bIsSwitchedHttpProtocol() const;

  // [System] of "Config\userConfig.ini" below the library's folder.
  void SaveAppRunState(const std::wstring& name, const std::wstring& value);
  std::wstring GetAppRunState(const std::wstring& name, const std::wstring& def);

  // Any thread.
  void SaveCookies();
  std::wstring GetAreaOfficeCode() const {
    return rules::GetAreaOfficeCode(ControlParams.AreaCode);
  }
  // The texts outside callers identify the product by (GetUpdateRequestInfo). Any thread.
  struct ProductTexts {
    std::wstring productCode, version, areaCode;
  };
  // As the start-up record holds them, read together under the lock the manifest step changes
  // them under.
  ProductTexts ReadProductTexts() const;
  // As the manifest makes them of those: the manifest step runs into a record of the caller's
  // own, with macros, offline hosts and configurations of its own. The frame object stays as it
  // is: the main thread (pop-up menus) and the I/O thread (the cache folder) read what the
  // manifest sets without a lock, and the start URL may have been switched to http since. A
  // broken manifest ends the process as at start.
  ProductTexts ManifestProductTexts();
  // Value named by "configuration<delimiter>section<delimiter>key" (see SplitReference).
  std::wstring ResolveCfgRef(const std::wstring& reference, const std::wstring& def,
                             wchar_t delimiter);
  bool IsSubProcess() const { return isSubProcess_; }
  // The window handle a running instance of the same frame code recorded.
  int GetRunningInstanceHandle();

  // The library's folder with a trailing backslash.
  static std::wstring LibraryFolder();

  // The engine and windows the start-up drives (the library's own unless a test sets others).
  void SetEngine(IEngineStartup* engine) { engine_ = engine; }
  IEngineStartup& Engine() { return *engine_; }
  void SetWindows(IShellWindows* windows) { windows_ = windows; }
  IShellWindows& Windows() { return *windows_; }
  // The message-pump hook: one pass of the application's message processing. initsystem
  // installs it as the operation behind the plug-in context's ProcessMessage; empty before.
  // Main thread.
  const std::function<void()>& ProcessMessageHook() const { return processMessageHook_; }

  bool fUpdateInited = false;
  rules::TStrOrderList FLstContext;
  LONG FPopBubbleCnt = 0;
  rules::TStrOrderList FlstForms;
  std::atomic<bool> FHttpsSwitched{false};
  TShareMem gKqShareMem;
  TShareMem gKqPreRunProcMem;
  rules::TControlParams ControlParams;
  rules::TMacroList FlstMacro;
  rules::HostList FlstOffLineHost;

 private:
  void MergeStartupParams();
  void ReadProgramIni();
  void ReadCommandLine(const std::vector<std::wstring>& params);
  void PublishQuillon();
  bool CheckClassRoomInstance();

  // Guards what other threads read while the main thread may change it after start: `surl` (the
  // http switch, a manifest step run again) and the offline host list (that manifest step).
  mutable std::mutex crossThreadLock_;
  bool isSubProcess_ = false;
  IEngineStartup* engine_;
  IShellWindows* windows_;
  std::function<void()> processMessageHook_;
  win::UniqueHandle classRoomMutex_;
};

// The one object, created on the first call; freed when the library unloads.
TQuillon& GetQuillon();

// The process-wide debug flag (the manifest's "enabledebuglog"; GetUpdateRequestInfo's manifest
// step sets it as well). Any thread.
bool IsDebugEnabled();
void SetDebugEnabled(bool on);

}  // namespace shell

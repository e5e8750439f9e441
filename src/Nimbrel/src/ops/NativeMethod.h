#pragma once
// The one operations object of the plug-in: settings (area code, download folder, debug flag),
// the trace log entry for pages, the shared HTTP client's settings, the memory store, the page
// objects made on first use and the objects a layer above keeps with it. Page handlers reach it
// through NativeInstance(); all of its operations are entered on the main thread (the page handlers
// run there). The worker threads of installs take the install lock.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Http/HttpClientIntf.h"
#include "MemStore.h"
#include "OsTools/OleVariant.h"
#include "Win/Handle.h"
#include "WindowMethod.h"
#include "nimbrel/INativeMethod.h"

namespace nimbrel::ops {

// Where the settings live. The defaults are the machine's places; tests give scratch ones.
struct SettingsPlaces {
  std::wstring hostFolder;      // the host program's folder, with a trailing backslash
  std::wstring commonFolder;    // <drive of the Windows folder>\Tamberk\Common\ (KQCommon.ini)
  std::wstring installPathIni;  // %SYSTEMDRIVE%\Tamberk\Common\installpath.ini
  static SettingsPlaces OfThisProcess();
};

// What the layer above keeps with the operations object and frees with it: the page objects over
// outside modules (bridges/BridgeObjects.h). They go after the object's workers are cleared and
// before its own page objects, so no worker runs into a freed one.
class TAttachedObjects {
 public:
  virtual ~TAttachedObjects() = default;
};

class TNativeMethod {
 public:
  explicit TNativeMethod(SettingsPlaces places = SettingsPlaces::OfThisProcess());
  ~TNativeMethod();
  TNativeMethod(const TNativeMethod&) = delete;
  TNativeMethod& operator=(const TNativeMethod&) = delete;

  // Page objects, made on first use; nullptr once destruction has begun.
  TWindowMethod* Window();
  TMemStore* MemStore();
  // The objects the layer above keeps here (one layer does: the bridges), made by `make` on first
  // use; nullptr once destruction has begun.
  TAttachedObjects* Attached(std::unique_ptr<TAttachedObjects> (*make)());

  HWND LastWindowHandle() const { return lastWindow_; }
  // Also the window of the window commands.
  void SetLastWindowHandle(HWND window);

  // The explicit area code, else Config\EnviParams.cfg, else KQCommon.ini; normalised.
  std::wstring GetAreaCode();
  void SetAreaCode(const std::wstring& code) { areaCode_ = code; }
  // The folder for downloads (found once, then kept).
  std::wstring GetDownloadDir();
  // Keeps the folder (without trailing backslash) and writes it to installpath.ini.
  void SetDownloadDir(const std::wstring& folder);
  bool GetDebugMode() const { return debugMode_; }
  void SetDebugMode(bool mode) { debugMode_ = mode; }

  // Applies the members of a JSON object to the shared HTTP client; raises the JSON model's
  // error for a text that is no object.
  bool HttpConfig(const std::wstring& config);
  // One trace line without a prefix.
  void Log(const std::wstring& text);
  // The engine library "libcef.dll" of that version installed under the system drive the
  // environment names; for "3.1650" also one beside a program the usage keeper or the update
  // service recorded. "" when none.
  std::wstring FindCefLib(const std::wstring& version);

  // At most one installer runs at a time in the process (taken by install worker threads).
  win::CriticalSection& InstallLock() { return installLock_; }
  // The running downloads (URL) and installs ("<installer>=<command line>", tag 0 ordinary,
  // 1 silent) of the jobs (machine/DownloadOps.h, machine/InstallOps.h).
  std::vector<std::wstring>& DownloadList() { return downloads_; }
  std::vector<std::pair<std::wstring, int>>& InstallList() { return installs_; }

  const SettingsPlaces& Places() const { return places_; }

 private:
  std::wstring ReadEnviAreaCode(bool& found);
  std::wstring ReadCommonIniAreaCode(bool& found);

  SettingsPlaces places_;
  bool destroying_ = false;
  win::CriticalSection installLock_;
  std::vector<std::wstring> downloads_;
  std::vector<std::pair<std::wstring, int>> installs_;
  std::unique_ptr<TWindowMethod> window_;
  std::unique_ptr<TMemStore> memStore_;
  std::unique_ptr<TAttachedObjects> attached_;
  std::wstring areaCode_;
  std::wstring downloadDir_;
  bool debugMode_ = false;
  HWND lastWindow_ = nullptr;
};

// The process-wide object, made by the first call. Main thread.
TNativeMethod& NativeInstance();
// The variable holding the object's interface for outside callers (empty until the export
// "NativeMethod" made it; machine/NativeMethodIntf.h).
nimbrel::INativeMethod*& NativeMethodVariable();
// Frees it and its interface reference (the plug-in is unloaded): clears the global worker list
// first. Main thread.
void ReleaseNativeInstance();

}  // namespace nimbrel::ops

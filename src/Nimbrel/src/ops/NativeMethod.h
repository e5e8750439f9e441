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
  // 1 silent).
  std::vector<std::wstring>& DownloadList() { return downloads_; }
  std::vector<std::pair<std::wstring, int>>& InstallList() { return installs_; }

  const SettingsPlaces& Places() const { return places_; }

  // Downloads, installs and multipart requests as named background workers: progress and the end
  // reach the page callbacks (variants holding script function objects) on the main thread.
  // DownloadOps.cpp, InstallOps.cpp, MultipartOps.cpp.
  //
  // Starts the download of `url` into `file` (host-relative, resolved once); true when a job was
  // started. A running job of the url keeps going (false): with the same file it takes the given
  // callbacks. A job that was asked to stop is replaced; the new one starts on the file once the
  // old one has let it go.
  bool Download(const std::wstring& url, const std::wstring& file, const std::wstring& md5,
                const ostools::OleVariant& onProgress, const ostools::OleVariant& onDone);
  // Whether `url` is being downloaded; a running job takes the given callbacks.
  bool IsDownloading(const std::wstring& url, const ostools::OleVariant& onProgress,
                     const ostools::OleVariant& onDone);
  // Asks the download of `url` to stop at its next progress report: `abort` false deletes the
  // partial download, true keeps it (".tmp", ".sdc") for a later resume.
  bool StopDownload(const std::wstring& url, bool abort);
  std::wstring GetAllDownloadUrls();  // JSON array
  // Runs the installer and waits for its end in a worker.
  bool Install(const std::wstring& file, const std::wstring& cmdline,
               const ostools::OleVariant& onDone);
  // `key`: installer file + "_" + command line of a running install, which takes the callback.
  bool IsInstalling(const std::wstring& key, const ostools::OleVariant& onDone);
  // Runs the installer with " /VERYSILENT" appended, its percentage followed in the shared block;
  // another process running the same installer is followed instead.
  bool SilentInstall(const std::wstring& file, const std::wstring& cmdline,
                     const ostools::OleVariant& onProgress, const ostools::OleVariant& onDone);
  std::wstring GetAllInstallInfos();  // JSON array
  // Sends the data members (a JSON object text) as multipart form data with the header members
  // as request headers; the callback gets (result, response text). Always true.
  bool PostMultipartFormData(const std::wstring& url, const std::wstring& header,
                             const std::wstring& data, const ostools::OleVariant& onDone);
  bool GetMultipartFormData(const std::wstring& url, const std::wstring& header,
                            const ostools::OleVariant& onDone);
  // A download on the calling thread: 0 done, 1 stopped, -1 failed (traced).
  std::int32_t DownloadFile(const std::wstring& url, const std::wstring& file, bool resume);
  bool CrackUrl(const std::wstring& url, http::TURLParts& parts);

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
// "NativeMethod" made it; NativeMethodIntf.h).
nimbrel::INativeMethod*& NativeMethodVariable();
// Frees it and its interface reference (the plug-in is unloaded): clears the global worker list
// first. Main thread.
void ReleaseNativeInstance();

}  // namespace nimbrel::ops

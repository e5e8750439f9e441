#pragma once
// TKWBMethods: the page object over the sibling product's API library (through the plug-in's
// binder, which binds at its first call and searches again after a device change). It answers
// questions about the device, runs the long device jobs (adding, installing, initialising and
// running applications) as named background workers with progress and completion callbacks, and
// watches for the device being plugged in or pulled out.
//
// Texts exchanged with the library are single-byte KvLists; the library answers into a 1 MiB
// buffer that is terminated at its end before it is read.
//
// Threads: the operations, the job starts and the callbacks' registration run on the main
// thread (the page handlers); the jobs call the library on their worker threads, one call of a
// kind at a time; progress and completion reach the page on the main thread.
#include <memory>
#include <string>

#include "OsTools/OleVariant.h"

namespace nimbrel::bridges {

struct KwbShared;

class TKWBMethods {
 public:
  TKWBMethods();
  // Cancels the device watcher and removes the device-change hook; jobs still running keep what
  // they need.
  ~TKWBMethods();
  TKWBMethods(const TKWBMethods&) = delete;
  TKWBMethods& operator=(const TKWBMethods&) = delete;

  // JSON {"appId","appName","appPath","appVersion","md5","tag"} of the non-empty values when the
  // device has the application; "" when not, "[]" when the call raised.
  std::wstring ExistApp(const std::wstring& appId, const std::wstring& softId);
  std::wstring Version();
  std::wstring UserDataPath(const std::wstring& cpbm);
  std::wstring LocalAppPath(const std::wstring& cpbm);
  std::wstring LocalMirrorPath();
  std::wstring Driver();
  std::wstring AppInstallPath(const std::wstring& appId);
  // `companyInfo` / `data`: JSON objects with nsrsbh, nsrmc, zcbm, zonecode, djxh, yxq.
  bool AddTaxpayer(const std::wstring& companyInfo);
  bool DelTaxpayer(const std::wstring& nsrsbh);
  bool ModifyTaxpayer(const std::wstring& oldNsrsbh, const std::wstring& data);
  // The member "taxpayers" of the file the library names (the file is deleted once read); "[]"
  // when it fails or there is no file.
  std::wstring GetTaxpayers(const std::wstring& nsrsbh);
  bool ShowPanel();
  bool PullOut();

  // "KwbQovInfo.dll" beside the host program says whether a device is inserted.
  bool Inserted();
  // The device's identifier ("" when none).
  std::wstring GetID();
  // JSON arrays of the application IDs whose add / install jobs run.
  std::wstring GetAllAddApps();
  std::wstring GetAllInstallApps();

  // Start a job (true), or give a running job of the same subject the new callbacks (true; a
  // running job of the name with another subject: false).
  bool AddApp(const std::wstring& app, const ostools::OleVariant& onProgress,
              const ostools::OleVariant& onDone);
  bool InstallApp(const std::wstring& appId, const ostools::OleVariant& onProgress,
                  const ostools::OleVariant& onDone);
  bool RunBsSoft(const std::wstring& softId, const std::wstring& options,
                 const ostools::OleVariant& onProgress, const ostools::OleVariant& onDone);
  bool AppInitToLocal(const std::wstring& softId, const std::wstring& options,
                      const ostools::OleVariant& onProgress, const ostools::OleVariant& onDone);

  // Store the callback (an empty variant clears it) and start the device watcher once.
  bool OnPullIn(const ostools::OleVariant& callback);
  bool OnPullOut(const ostools::OleVariant& callback);

 private:
  std::shared_ptr<KwbShared> shared_;
};

// The binder's wait for a disk that may still be coming up: the calling thread's messages are
// handled meanwhile; a WM_QUIT taken then is put back for the thread's loop and ends the wait.
void KwbDiskWait(DWORD milliseconds);

}  // namespace nimbrel::bridges

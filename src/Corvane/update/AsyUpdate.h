#pragma once
// The update trigger: TAsyUpdate, the self-freeing thread that UpdateApp starts. It starts the
// daemon's boot program when it is installed and then drives the update library (initialise,
// register the host program for background updates, upgrade online), writing only the outcome
// to the day log. Also the body of GetUpdateRequestInfo.
#include <string>

namespace update {

class TZQAuthorize;

// What the thread works from: the frame object's texts, taken when UpdateApp is called.
struct TAsyUpdate {
  std::wstring FsProductCode;
  std::wstring Fswjgdm;  // the tax-office code
  std::wstring FsGlobalTitle;
  std::wstring Fsversion;
};

// Where the thread looks: the system drive ("C:") for the boot program, and the host program.
struct UpdatePlaces {
  std::wstring systemDrive;
  std::wstring hostFolder;  // with a trailing "\"
  std::wstring hostFileName;
  static UpdatePlaces OfProcess();
};

// The thread's body: the update library's result of UpgradeOnline (0 success, -1 not bound or
// raised). Any thread; it initialises COM for itself.
int RunUpdate(const TAsyUpdate& job, const UpdatePlaces& places, TZQAuthorize& binder);

// UpdateApp: takes the frame object's texts and starts the thread. Main thread.
void StartUpdate();

// GetUpdateRequestInfo: the product code, the product code with "=V" and the version, and the
// tax-office code, each copied as ANSI text into its buffer (null buffers are skipped). When the
// product code or the version is empty they are taken from the manifest, read on the caller's
// thread into a record of its own (TQuillon::ManifestProductTexts). Any thread.
void GetUpdateRequestInfo(char* productCode, char* productCodeAndVersion, char* officeCode);

}  // namespace update

/*
 * Runs the online upgrade on a thread of its own and hands out the product texts a caller needs to
 * ask for one. StartUpdate copies the frame object's texts into a job, and the thread passes it
 * with the process's folders and binder to RunUpdate. That drives the binder in a fixed order:
 * initialise, register the host program, upgrade. GetUpdateRequestInfo takes no part in this and
 * works wholly on its caller's thread.
 */
#include "update/AsyUpdate.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/ComApartment.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/HeldThread.h"
#include "Win/ModulePath.h"
#include "shell/Quillon.h"
#include "rules/StartupParams.h"
#include "update/UpdateTexts.h"
#include "update/ZQAuthorize.h"

namespace update {
namespace {

constexpr const wchar_t* kBootProgram = L"\\Tamberk\\CommonFiles\\Wardmill\\WardmillBoot.exe";
constexpr const wchar_t* kLibraryFileName = L"Corvane.dll";

// The terminator is copied too, so an empty text still writes one zero byte.
void CopyOut(const std::wstring& text, char* out) {
  if (!out) return;
  const std::string ansi = win::WideToAnsi(text);
  std::memcpy(out, ansi.c_str(), ansi.size() + 1);
}

}  // namespace

UpdatePlaces UpdatePlaces::OfProcess() {
  UpdatePlaces places;
  wchar_t system[MAX_PATH] = {};
  const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
  // Two characters are the drive: "C:\Windows\system32" gives "C:". A failed call returns 0, which
  // leaves the drive empty.
  places.systemDrive = std::wstring(system, std::min<UINT>(n, 2));
  const std::wstring program = win::ModulePath(nullptr);
  places.hostFolder = text::FolderOf(program);
  places.hostFileName = text::FileNameOf(program);
  return places;
}

// Only the result of UpgradeOnline is returned and decides the log line; the codes of the two
// calls before it are not looked at.
int RunUpdate(const TAsyUpdate& job, const UpdatePlaces& places, TZQAuthorize& binder) {
  win::ComApartment com;  // uninitialised when the work ends, whatever happened
  win::WriteLogMsgW(L"线程调用升级：sGlobalTitle=" + job.FsGlobalTitle + L", swjgdm=" +
                    job.Fswjgdm + L", sProductCode=" + job.FsProductCode + L", sversion=" +
                    job.Fsversion);
  const std::wstring boot = places.systemDrive + kBootProgram;
  // The boot program is optional and is not waited for: the upgrade goes on whether or not it is
  // installed or starts.
  if (win::FileExists(boot)) {
    ::ShellExecuteW(nullptr, L"open", boot.c_str(), L"", nullptr, SW_SHOWNORMAL);
  }
  const std::string product = win::WideToAnsi(job.FsProductCode);
  const std::string office = win::WideToAnsi(job.Fswjgdm);
  // The text goes in and comes back changed, since the binder overwrites it with the library's
  // answer. It is therefore set anew before each of the following calls.
  std::string params(kShowUpdateUi);
  binder.Initialize(params);
  params = RegisterParams(win::WideToAnsi(job.FsGlobalTitle));
  binder.RegBackgroundUpdate(win::WideToAnsi(places.hostFolder),
                             win::WideToAnsi(places.hostFileName),
                             win::WideToAnsi(places.hostFolder + kLibraryFileName), params);
  params = UpgradeParams(product, office);
  const int result = binder.UpgradeOnline(
      product, ProductList(product, win::WideToAnsi(job.Fsversion)), "", params);
  win::WriteLogMsgW(result == 0 ? L"线程升级调用成功!" : L"线程升级调用失败!");
  return result;
}

void StartUpdate() {
  shell::TQuillon& quillon = shell::GetQuillon();
  const rules::TControlParams& cp = quillon.ControlParams;
  // The job holds copies and the thread captures it by value, so the thread does not read the
  // frame object later. The binder is fetched on the new thread, so a first load of the update
  // library does not hold up the caller.
  TAsyUpdate job{cp.ProductCode, quillon.GetAreaOfficeCode(), cp.sGlobalTitle, cp.version};
  // The thread holds the library while the update library works (a host may unload it).
  win::StartHeldThread("TAsyUpdate",
                       [job] { RunUpdate(job, UpdatePlaces::OfProcess(), GetZQAuthorize()); });
}

void GetUpdateRequestInfo(char* productCode, char* productCodeAndVersion, char* officeCode) {
  shell::TQuillon& quillon = shell::GetQuillon();
  shell::TQuillon::ProductTexts texts = quillon.ReadProductTexts();
  // One missing text is enough to replace the whole record, so code, version and area come from
  // the same source.
  if (texts.productCode.empty() || texts.version.empty()) {
    // On the caller's thread (handing it to the main thread would never return to a caller whose
    // main thread waits for it) and into a record of its own (the frame object's readers on the
    // main and I/O threads take no lock).
    texts = quillon.ManifestProductTexts();
    shell::SetDebugEnabled(true);
    win::WriteLogMsgW(L"LoadFromMainFest End");
  } else {
    win::WriteLogMsgW(L"LoadFromMainFest 跳过");
  }
  CopyOut(texts.productCode, productCode);
  // Product code "AB" with version "1.2" gives "AB=V1.2", the form ProductList builds for the
  // upgrade.
  const std::wstring withVersion = texts.productCode + L"=V" + texts.version;
  win::WriteLogMsgW(withVersion);
  CopyOut(withVersion, productCodeAndVersion);
  CopyOut(rules::GetAreaOfficeCode(texts.areaCode), officeCode);
}

}  // namespace update

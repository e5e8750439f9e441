// The sibling product's device watcher: a background worker that looks at the removable drives
// once a second and tells the page when the product's device is plugged in or pulled out.
#include "Binders/KwbFiles.h"
#include "Binders/KwbSearchRules.h"
#include "Json/JsonIntf.h"
#include "KwbMethods.h"
#include "KwbShared.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "machine/IniRegistryOps.h"
#include "machine/JobWorkers.h"
#include "workers/TraceLog.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::bridges {
namespace {

using ostools::OleVariant;
using workers::IBackgroundWorker;
using workers::WorkerEvent;

// How often the drives are looked at, and in which steps a cancellation is noticed meanwhile.
constexpr DWORD kWatchIntervalMs = 1000;
constexpr DWORD kCancelCheckMs = 50;

// Waits one interval; false when the watcher was asked to stop.
bool WaitInterval(IBackgroundWorker* worker) {
  for (DWORD waited = 0; waited < kWatchIntervalMs; waited += kCancelCheckMs) {
    if (worker->CancellationPending()) return false;
    ::Sleep(kCancelCheckMs);
  }
  return !worker->CancellationPending();
}

// The first ready removable drive that holds the product ("E:"), or "".
std::wstring FindDevice() {
  for (const std::wstring& root : binders::ReadyDrives(DRIVE_REMOVABLE)) {
    const std::wstring product = root + binders::kwb::kProductFolder;
    if (win::FileExists(product + L"APPLIST.XML") || win::FolderExists(product)) {
      return root.substr(0, root.size() - 1);
    }
  }
  return {};
}

// The watcher's thread: reports each change of the device (and waits until the page has it).
void Watch(KwbShared& shared, IBackgroundWorker* worker) {
  for (;;) {
    if (worker->CancellationPending() || !WaitInterval(worker)) {
      worker->AcceptCancellation();
      return;
    }
    bool changed = false;
    {
      std::lock_guard guard(shared.driveLock);
      if (!shared.drive.empty()) {
        if (!win::FolderExists(shared.drive + L"\\Carryledger")) {
          shared.previousDrive = std::exchange(shared.drive, std::wstring());
          changed = true;
        }
      } else {
        shared.drive = FindDevice();
        changed = !shared.drive.empty();
      }
    }
    if (changed) worker->ReportFeedbackWait(0, 0);
  }
}

// The report's handler, on the main thread: the device's facts to the pull-in callback, or the
// drive it was on to the pull-out callback.
void Tell(KwbShared& shared) {
  std::wstring drive, previous;
  {
    std::lock_guard guard(shared.driveLock);
    drive = shared.drive;
    previous = shared.previousDrive;
  }
  json::IJsonObjectPtr facts = json::NewJsonObject();
  if (drive.empty()) {
    facts->AddString(L"driver", previous);
    machine::CallPage(shared.pullOut, {OleVariant(std::wstring_view(facts->ToString()))});
    return;
  }
  const std::wstring product = drive + L"\\" + binders::kwb::kProductFolder;
  const std::wstring cfg = product + L"KWBStatic.cfg";
  facts->AddString(L"driver", drive);
  facts->AddString(L"areacode", machine::GetIniValue(cfg, L"KWBInfo", L"ZoneCode", L""));
  facts->AddString(L"productCode", machine::GetIniValue(cfg, L"KWBInfo", L"Cpbm", L""));
  facts->AddString(L"mainProductCode", machine::GetIniValue(cfg, L"KWBInfo", L"MainAppCpbm", L""));
  if (win::FileExists(product + L"KWBLauncher.exe")) {
    facts->AddString(L"mainfile", product + L"KWBLauncher.exe");
  }
  machine::CallPage(shared.pullIn, {OleVariant(std::wstring_view(facts->ToString()))});
}

void OnWatcherEvent(const std::shared_ptr<KwbShared>& shared, const WorkerEvent& event) {
  try {
    if (event.kind == workers::weWork) Watch(*shared, event.worker);
    if (event.kind == workers::weFeedback) Tell(*shared);
  } catch (const std::exception& e) {
    workers::TraceError(L"[TKWBMethods.Watcher]" + text::Utf8ToWide(e.what()));
  }
}

void StartWatcher(const std::shared_ptr<KwbShared>& shared) {
  const auto list = workers::GlobalWorkerList();
  if (auto watcher = list->Find(kWatcherName)) {
    if (machine::Runs(watcher.Get())) return;
    list->Remove(watcher.Get());
  }
  shared->watcher = machine::StartListedWorker(
      kWatcherName, 0, [shared](const WorkerEvent& event) { OnWatcherEvent(shared, event); });
}

}  // namespace

bool TKWBMethods::OnPullIn(const OleVariant& callback) {
  shared_->pullIn = callback;
  StartWatcher(shared_);
  return true;
}

bool TKWBMethods::OnPullOut(const OleVariant& callback) {
  shared_->pullOut = callback;
  StartWatcher(shared_);
  return true;
}

}  // namespace nimbrel::bridges

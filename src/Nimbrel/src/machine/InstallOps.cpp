// Installers run as named background workers, one at a time per process (the install lock).
// A silent installer's percentage travels through its shared block, which also lets another
// process that is asked to run the same installer follow this run instead of starting it twice.
#include "InstallOps.h"

#include <memory>

#include "JobStatus.h"
#include "JobWorkers.h"
#include "Json/JsonIntf.h"
#include "OsTools/ProcessTools.h"
#include "PathTexts.h"
#include "SharedBlocks.h"
#include "Text/BlockNames.h"
#include "Text/KvPair.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/SystemMessage.h"
#include "ops/NativeMethod.h"
#include "workers/TraceLog.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::machine {
namespace {

using workers::ComRef;
using workers::IBackgroundWorker;
using workers::WorkerEvent;

// How often a silent install looks at its block when nothing wakes it earlier.
constexpr DWORD kInstallPollMs = 500;
// A silent installer is asked to show no window.
constexpr wchar_t kSilentSwitch[] = L" /VERYSILENT";

constexpr wchar_t kInstallEndedText[] = L"安装结束。";
constexpr wchar_t kInstallFailedText[] = L"安装失败。";
constexpr wchar_t kSilentEndedText[] = L"安装结束";
constexpr wchar_t kSilentFailedPrefix[] = L"安装失败:";
constexpr wchar_t kNoInstallerProcessText[] = L"安装包已经再安装，但无法获取到安装进程的句柄。";
constexpr wchar_t kExitCodeText[] = L"安装程序返回错误码";

// Threads: the texts and results are written by the worker thread before the reports or the
// completion that the main thread handles; the callbacks belong to the main thread.
struct InstallJob {
  bool silent = false;
  std::wstring file;
  std::wstring cmdline;
  ostools::OleVariant onProgress;
  ostools::OleVariant onDone;
  std::wstring message;  // the error text or the last progress status
  bool success = false;
  // The process's install lock, taken on the main thread when the job starts, so that the worker
  // thread never looks for the operations object itself.
  win::CriticalSection* installLock = nullptr;
};

std::wstring WorkerName(bool silent, const std::wstring& file, const std::wstring& cmdline) {
  return (silent ? L"silentinstall:" : L"install:") + file + L"_" + cmdline;
}

InstallJob* JobOf(IBackgroundWorker* worker) {
  return reinterpret_cast<InstallJob*>(worker->Param1());
}

std::wstring ListEntry(const InstallJob& job) { return job.file + L"=" + job.cmdline; }

// The installer has ended: success is its exit code 0 (the code is unknown only for an
// installer of another process that could not be opened; its end is then taken as success).
void TakeExitCode(InstallJob& job, HANDLE process) {
  DWORD code = 0;
  if (process && ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE && code != 0) {
    job.success = false;
    job.message = kExitCodeText + std::to_wstring(code);
  } else {
    job.success = true;
  }
}

// --- worker thread ---

void RunInstaller(InstallJob& job) {
  std::lock_guard lock(*job.installLock);
  win::UniqueHandle started = ostools::ShellExecuteFile(job.file, job.cmdline, SW_SHOWNORMAL,
                                                        ostools::NeedsAdminRights(job.file));
  if (!started) {
    job.message = win::SystemMessage(::GetLastError());
    return;
  }
  ::WaitForSingleObject(started.get(), INFINITE);
  TakeExitCode(job, started.get());
}

void RunSilentInstaller(IBackgroundWorker* worker, InstallJob& job) {
  std::lock_guard lock(*job.installLock);
  SharedBlock block = OpenSharedBlock(text::SharedBlockName(text::kInstallBlockPrefix, job.file),
                                      kInstallBlockBytes);
  if (!block) {
    job.message = L"无法打开安装进度共享内存。";
    return;
  }
  const bool follower = block->AlreadyExists();
  std::unique_ptr<FollowedProcess> process;
  win::UniqueHandle started;
  if (follower) {
    const DWORD processId = std::strtoul(
        text::GetKvPairValue(ReadAnsiText(block.Get()), "ProcessId", "0").c_str(), nullptr, 10);
    if (processId == 0) {
      job.message = kNoInstallerProcessText;
      return;
    }
    process = std::make_unique<FollowedProcess>(processId);
  } else {
    started = ostools::ShellExecuteFile(job.file, job.cmdline + kSilentSwitch, SW_SHOWNORMAL,
                                        ostools::NeedsAdminRights(job.file));
    if (!started) {
      job.message = win::SystemMessage(::GetLastError());
      return;
    }
    const DWORD processId = ::GetProcessId(started.get());
    // The real process id, so that another process can open and wait for the installer.
    if (ReadAnsiText(block.Get()).empty()) {
      WriteAnsiText(block.Get(), text::MakeKvPair("ProcessId", std::to_string(processId)) +
                                     text::MakeKvPair("Per", "0"));
    }
    process = std::make_unique<FollowedProcess>(processId);
  }
  for (;;) {
    const bool ended =
        process->WaitForChange(block.Get(), kInstallPollMs) == FollowedProcess::Wake::Ended;
    const std::string text = ReadAnsiText(block.Get());
    const int percent = std::atoi(text::GetKvPairValue(text, "Per", "-1").c_str());
    if (percent >= 0) {
      job.message = InstallProgress(job.file, job.cmdline, percent);
      worker->ReportProgressWait(percent);
    }
    if (ended || (follower && text::GetKvPairValue(text, "step", "") == "complete")) break;
  }
  if (!follower && !WriteAnsiText(block.Get(), ReadAnsiText(block.Get()) +
                                                   text::MakeKvPair("step", "complete"))) {
    workers::TraceError(L"[TNativeMethod.SilentInstall]the install block is full: " + job.file);
  }
  TakeExitCode(job, process->Handle());
}

// --- main thread ---

void EndInstall(IBackgroundWorker* worker, InstallJob& job, bool cancelled,
                const std::wstring& failure) {
  auto& list = ops::NativeInstance().InstallList();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->first == ListEntry(job) && it->second == (job.silent ? 1 : 0)) {
      list.erase(it);
      break;
    }
  }
  const bool success = job.success && !cancelled && failure.empty();
  std::wstring message;
  if (job.silent) {
    message = success ? std::wstring(kSilentEndedText)
                      : kSilentFailedPrefix + (failure.empty() ? job.message : failure);
  } else {
    message = success ? std::wstring(kInstallEndedText) : kInstallFailedText + failure;
  }
  CallPage(job.onDone, {ostools::OleVariant(InstallEnd(success, message, job.file, job.cmdline))});
  job.onProgress.Clear();
  job.onDone.Clear();
  worker->SetParam1(0);
}

void OnInstallEvent(const std::shared_ptr<InstallJob>& job, const WorkerEvent& event) {
  switch (event.kind) {
    case workers::weWork:
      if (event.worker->CancellationPending()) {
        event.worker->AcceptCancellation();
      } else if (job->silent) {
        RunSilentInstaller(event.worker, *job);
      } else {
        RunInstaller(*job);
      }
      return;
    case workers::weProgress:
      CallPage(job->onProgress, {ostools::OleVariant(job->message)});
      return;
    case workers::weComplete: EndInstall(event.worker, *job, event.flag, event.failure); return;
    default: return;
  }
}

// Starts the job, or hands the callbacks to the same install that runs; false for another one
// of the same name.
bool StartInstall(ops::TNativeMethod& self, bool silent, const std::wstring& file,
                  const std::wstring& cmdline, const ostools::OleVariant& onProgress,
                  const ostools::OleVariant& onDone) {
  const auto list = workers::GlobalWorkerList();
  const std::wstring name = WorkerName(silent, file, cmdline);
  if (ComRef<IBackgroundWorker> running = list->Find(name)) {
    InstallJob* job = JobOf(running.Get());
    if (Runs(running.Get()) && job) {
      if (job->file != file || job->cmdline != cmdline) return false;
      if (silent) job->onProgress = onProgress;
      job->onDone = onDone;
      return true;
    }
    list->Remove(running.Get());
  }
  auto job = std::make_shared<InstallJob>();
  job->silent = silent;
  job->file = file;
  job->cmdline = cmdline;
  job->onProgress = onProgress;
  job->onDone = onDone;
  job->installLock = &self.InstallLock();
  StartListedWorker(name, reinterpret_cast<UINT_PTR>(job.get()),
                    [job](const WorkerEvent& event) { OnInstallEvent(job, event); });
  self.InstallList().emplace_back(ListEntry(*job), silent ? 1 : 0);
  return true;
}

}  // namespace

bool Install(const std::wstring& file, const std::wstring& cmdline,
             const ostools::OleVariant& onDone) {
  return StartInstall(ops::NativeInstance(), false, file, cmdline, ostools::OleVariant(), onDone);
}

bool SilentInstall(const std::wstring& file, const std::wstring& cmdline,
                   const ostools::OleVariant& onProgress, const ostools::OleVariant& onDone) {
  return StartInstall(ops::NativeInstance(), true, file, cmdline, onProgress, onDone);
}

bool IsInstalling(const std::wstring& key, const ostools::OleVariant& onDone) {
  ComRef<IBackgroundWorker> worker = workers::GlobalWorkerList()->Find(L"install:" + key);
  InstallJob* job = worker ? JobOf(worker.Get()) : nullptr;
  if (!job || !Runs(worker.Get())) return false;
  job->onDone = onDone;
  return true;
}

std::wstring GetAllInstallInfos() {
  json::IJsonArrayPtr infos = json::NewJsonArray();
  for (const auto& [entry, tag] : ops::NativeInstance().InstallList()) {
    const size_t equals = entry.find(L'=');
    json::IJsonObjectPtr info = json::NewJsonObject();
    info->AddBoolean(L"silent", tag == 1);
    info->AddString(L"installFile", entry.substr(0, equals));
    info->AddString(L"cmdline", equals == std::wstring::npos ? L"" : entry.substr(equals + 1));
    infos->AddObject(info);
  }
  return infos->ToString();
}

}  // namespace nimbrel::machine

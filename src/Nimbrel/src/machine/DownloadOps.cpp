// Downloads as named background workers. The process that downloads a file publishes its
// status in the file's shared block; a process (or job) asked for the same file while the block
// exists follows that block instead of downloading it a second time.
#include "DownloadOps.h"

#include <atomic>
#include <memory>

#include "CryptoFile/FileDigest.h"
#include "JobStatus.h"
#include "JobWorkers.h"
#include "Json/JsonIntf.h"
#include "OsTools/FileFacts.h"
#include "PathTexts.h"
#include "SharedBlocks.h"
#include "SystemOps.h"
#include "Text/BlockNames.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"
#include "Win/FileSystem.h"
#include "ops/NativeMethod.h"
#include "workers/TraceLog.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::machine {
namespace {

using workers::ComRef;
using workers::IBackgroundWorker;
using workers::WorkerEvent;

// A follower looks at the block at least this often (and whenever it changes).
constexpr DWORD kFollowWaitMs = 500;
// A follower that cannot wait for the downloading process takes a status older than this as
// the sign that it ended.
constexpr std::int64_t kStaleStatusMs = 2000;
// How long a follower waits for the first status of a block that was just created.
constexpr DWORD kFirstStatusWaitMs = 1000;
// Progress goes to the page (and the shared block) at most this often: the client notifies for
// every chunk in the second half of each second, and each report waits for the main thread.
// The stop flag is looked at on every notification all the same.
constexpr ULONGLONG kProgressIntervalMs = 200;
// How often a job waiting for a stopped job to let go of the file looks for its own
// cancellation.
constexpr DWORD kPredecessorPollMs = 250;

constexpr wchar_t kCancelledText[] = L"用户取消下载。";
constexpr wchar_t kMd5MismatchText[] = L"下载失败：MD5校验未通过，请尝试重新下载。";
constexpr wchar_t kNoStatusText[] = L"[%s]已经再下载，但无法获取到下载消息。";
constexpr wchar_t kNoProcessText[] = L"[%s]已经再下载，但无法获取到下载进程的进程句柄。";
constexpr wchar_t kOwnerEndedText[] = L"[%s]尚未下载完成，但下载进程已结束。";
constexpr wchar_t kUnfinishedText[] = L"下载未能完成。";

std::wstring Filled(const wchar_t* format, const std::wstring& name) {
  std::wstring text = format;
  text.replace(text.find(L"%s"), 2, name);
  return text;
}

// One download job. Threads: the texts and the block are handed between the worker thread and
// the main thread by the waiting reports (one side works while the other waits); the callbacks
// and `listed` belong to the main thread; the flags are written on the main thread and read by
// the worker thread.
struct DownloadJob : std::enable_shared_from_this<DownloadJob> {
  std::wstring url;
  std::wstring requestedFile;  // as the page passed it
  std::wstring file;           // the full path, resolved once
  std::wstring md5;
  DownloadIdentity identity;
  std::wstring statusText;
  std::wstring lastError;
  ostools::OleVariant onProgress;
  ostools::OleVariant onDone;
  SharedBlock block;
  bool owner = true;
  bool listed = false;
  bool reportedEnd = false;
  ULONGLONG lastProgress = 0;  // worker thread: when progress was last reported
  std::atomic<bool> stop{false};
  std::atomic<bool> abort{false};
  // Set once the worker thread no longer touches the file or its block.
  win::UniqueHandle fileReleased{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  // A stopped job on the same url whose worker must let go of the file first.
  std::shared_ptr<DownloadJob> predecessor;
};

std::wstring WorkerName(const std::wstring& url) { return L"download:" + url; }

DownloadJob* JobOf(IBackgroundWorker* worker) {
  return reinterpret_cast<DownloadJob*>(worker->Param1());
}

std::wstring FullPath(const std::wstring& path) {
  std::wstring full = win::FullPathName(path);
  return full.empty() ? path : full;
}

std::wstring ResolvedDownloadFile(std::wstring file) {
  for (wchar_t& c : file) {
    if (c == L'/') c = L'\\';
  }
  return FullPath(ostools::HostRelativePath(file));
}

void RemoveFromList(DownloadJob& job) {
  if (!job.listed) return;
  job.listed = false;
  auto& list = ops::NativeInstance().DownloadList();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == job.url) {
      list.erase(it);
      return;
    }
  }
}

// --- worker thread ---

struct NotifyContext {
  DownloadJob* job;
  IBackgroundWorker* worker;
};

bool Md5Matches(const DownloadJob& job) {
  try {
    crypto::Md5Digest digest{};
    cryptofile::MD5File(job.file, digest);
    return win::WideEqualsNoCase(text::Utf8ToWide(crypto::MD5DigestToHex(digest)), job.md5);
  } catch (const std::exception&) {
    return false;
  }
}

void Report(IBackgroundWorker* worker, DownloadJob& job, const std::wstring& status, bool end) {
  job.statusText = status;
  if (end) {
    worker->ReportFeedbackWait(0, 0);
  } else {
    worker->ReportProgressWait(0);
  }
}

void Notified(NotifyContext& context, const http::THttpDownloadInfo& info, BYTE& abort) {
  DownloadJob& job = *context.job;
  IBackgroundWorker* worker = context.worker;
  switch (info.State) {
    case http::dsExecuting: {
      if (worker->CancellationPending()) {
        // The plug-in is shutting down: stop here, the side files stay for a resume.
        worker->AcceptCancellation();
        abort = 1;
        return;
      }
      const ULONGLONG now = ::GetTickCount64();
      if (job.lastProgress == 0 || now - job.lastProgress >= kProgressIntervalMs ||
          info.WorkCount == info.Count) {
        job.lastProgress = now;
        DownloadProgress progress;
        progress.totalSize = info.Count;
        progress.downloadedSize = info.WorkCount;
        progress.speed = info.SpeedStr;
        progress.leftTime = info.LeftTimeStr;
        progress.timestamp = CreateTimeStampInt();
        job.statusText = DownloadingStatus(job.identity, progress);
        worker->ReportProgressWait(std::int32_t(info.WorkCount & 0xFFFFFFFF));
      }
      abort = job.stop ? 1 : 0;
      return;
    }
    case http::dsComplete: {
      if (worker->CancellationPending()) {
        worker->AcceptCancellation();
        return;
      }
      DownloadEnd end;
      end.success = info.Result == 0 && win::FileExists(job.file);
      end.noUpdate = info.NoUpdate != 0;
      end.isCancel = info.Result == 1;
      end.message = info.Result == 1         ? kCancelledText
                    : !job.lastError.empty() ? job.lastError
                                             : info.StatusText;
      end.totalSize = info.Count;
      if (end.success && !job.md5.empty() && !Md5Matches(job)) {
        ::DeleteFileW(job.file.c_str());
        end.success = false;
        end.message = kMd5MismatchText;
      }
      Report(worker, job, CompleteStatus(job.identity, end), true);
      return;
    }
    case http::dsError: job.lastError = info.StatusText; return;
    default: return;
  }
}

void __stdcall OnDownloadNotify(void* data, const http::THttpDownloadInfo* info, BYTE* abort) {
  win::GuardedVoid("DownloadNotify",
                   [&] { Notified(*static_cast<NotifyContext*>(data), *info, *abort); });
}

// Publishes the job's status in its block (the downloading process only). A status too long for
// the block (a very long URL or path) goes without its names rather than not at all, so that
// followers still see how far it got and that it ended.
void Publish(DownloadJob& job) {
  if (!job.owner || !job.block || WriteWideText(job.block.Get(), job.statusText)) return;
  const auto shorter = WithoutNames(job.statusText);
  if (!shorter || !WriteWideText(job.block.Get(), *shorter)) {
    workers::TraceError(L"[TNativeMethod.Download]the status does not fit the shared block of " +
                        job.file);
  }
}

void DownloadHere(IBackgroundWorker* worker, DownloadJob& job) {
  job.owner = true;
  job.statusText = ReadyStatus(job.identity);
  Publish(job);
  ComRef<http::IHttpClient> client;
  http::SharedHttpClient()->Clone(client.GetAddressOf());
  NotifyContext context{&job, worker};
  const std::int32_t result =
      client->DownloadFile(job.url, job.file, {&OnDownloadNotify, &context}, &context, nullptr);
  if (result != 0 && job.stop && !job.abort) {
    // Stopped for good: the partial download goes (an older complete file stays).
    ::DeleteFileW(client->GetTempDownloadFile(job.file).c_str());
    ::DeleteFileW(client->GetDownloadConfigFile(job.file).c_str());
  }
}

// Relays the status that another process (or job) publishes for the same file until it ends.
void FollowBlock(IBackgroundWorker* worker, DownloadJob& job) {
  job.owner = false;
  const std::wstring name = ExtractFileName(job.file);
  std::wstring text = ReadWideText(job.block.Get());
  // A block created a moment ago gets its first status right away.
  for (const ULONGLONG until = ::GetTickCount64() + kFirstStatusWaitMs;
       text.empty() && ::GetTickCount64() < until;) {
    job.block->WaitFor(DWORD(until - ::GetTickCount64()));
    text = ReadWideText(job.block.Get());
  }
  if (text.empty()) {
    Report(worker, job, FollowerFailure(job.identity, Filled(kNoStatusText, name), false), true);
    return;
  }
  const DWORD processId = ReadPublishedStatus(text).processId;
  if (processId == 0) {
    Report(worker, job, FollowerFailure(job.identity, Filled(kNoProcessText, name), false), true);
    return;
  }
  FollowedProcess process(processId);
  for (;;) {
    const bool ended =
        process.WaitForChange(job.block.Get(), kFollowWaitMs) == FollowedProcess::Wake::Ended;
    text = ReadWideText(job.block.Get());
    const PublishedStatus status = ReadPublishedStatus(text);
    if (status.step == L"complete") {
      Report(worker, job, text, true);
      return;
    }
    const bool stale = !process.CanWait() && status.step == L"downloading" &&
                       CreateTimeStampInt() - status.timestamp > kStaleStatusMs;
    if (ended || stale) {
      Report(worker, job, FollowerFailure(job.identity, Filled(kOwnerEndedText, name), true), true);
      return;
    }
    if (job.stop) {
      DownloadEnd end;
      end.isCancel = true;
      end.message = kCancelledText;
      Report(worker, job, CompleteStatus(job.identity, end), true);
      return;
    }
    if (worker->CancellationPending()) {
      worker->AcceptCancellation();
      return;
    }
    if (status.step == L"downloading")
      Report(worker, job, WithoutAbort(text).value_or(text), false);
  }
}

// Waits until a stopped job on the same url has let go of the file; false when cancelled.
bool AwaitPredecessor(IBackgroundWorker* worker, DownloadJob& job) {
  if (!job.predecessor) return true;
  while (::WaitForSingleObject(job.predecessor->fileReleased.get(), kPredecessorPollMs) ==
         WAIT_TIMEOUT) {
    if (worker->CancellationPending()) {
      worker->AcceptCancellation();
      return false;
    }
  }
  return true;
}

void RunDownload(IBackgroundWorker* worker, DownloadJob& job) {
  if (worker->CancellationPending()) {
    worker->AcceptCancellation();
  } else if (AwaitPredecessor(worker, job)) {
    job.block = OpenSharedBlock(text::SharedBlockName(text::kDownloadBlockPrefix, job.file),
                                kDownloadBlockBytes);
    if (job.block && job.block->AlreadyExists()) {
      FollowBlock(worker, job);
    } else {
      DownloadHere(worker, job);
    }
  }
  // Released here, before the file is let go, so that a job that waits for this one opens a
  // block of its own instead of following this job's last status.
  job.block.Reset();
  ::SetEvent(job.fileReleased.get());
}

// --- main thread ---

void EndDownload(IBackgroundWorker* worker, DownloadJob& job, const std::wstring& failure) {
  RemoveFromList(job);
  if (!job.reportedEnd) {
    // The job ended without its final report (it failed on the way): the page still hears of it,
    // with the reason when there is one.
    DownloadEnd end;
    end.message = !failure.empty()        ? failure
                  : job.lastError.empty() ? std::wstring(kUnfinishedText)
                                          : job.lastError;
    CallPage(job.onDone, {ostools::OleVariant(CompleteStatus(job.identity, end))});
  }
  job.onProgress.Clear();
  job.onDone.Clear();
  job.predecessor.reset();
  worker->SetParam1(0);
}

void OnDownloadEvent(const std::shared_ptr<DownloadJob>& job, const WorkerEvent& event) {
  switch (event.kind) {
    case workers::weWork: RunDownload(event.worker, *job); return;
    case workers::weProgress:
      Publish(*job);
      CallPage(job->onProgress, {ostools::OleVariant(job->statusText)});
      return;
    case workers::weFeedback:
      Publish(*job);
      job->reportedEnd = true;
      CallPage(job->onDone, {ostools::OleVariant(job->statusText)});
      return;
    case workers::weComplete: EndDownload(event.worker, *job, event.failure); return;
    default: return;
  }
}

}  // namespace

bool Download(const std::wstring& url, const std::wstring& file, const std::wstring& md5,
              const ostools::OleVariant& onProgress, const ostools::OleVariant& onDone) {
  if (url.empty() || file.find_first_not_of(L" \t") == std::wstring::npos) return false;
  const auto list = workers::GlobalWorkerList();
  std::shared_ptr<DownloadJob> predecessor;
  if (ComRef<IBackgroundWorker> running = list->Find(WorkerName(url))) {
    DownloadJob* job = JobOf(running.Get());
    if (Runs(running.Get()) && job) {
      if (!win::WideEqualsNoCase(job->requestedFile, file)) return false;
      if (!job->stop) {
        job->onProgress = onProgress;
        job->onDone = onDone;
        return false;
      }
      predecessor = job->shared_from_this();
    }
    list->Remove(running.Get());
  }
  auto job = std::make_shared<DownloadJob>();
  job->url = url;
  job->requestedFile = file;
  job->file = ResolvedDownloadFile(file);
  job->md5 = md5;
  job->identity = {::GetCurrentProcessId(), url, job->file};
  job->onProgress = onProgress;
  job->onDone = onDone;
  job->predecessor = std::move(predecessor);
  StartListedWorker(WorkerName(url), reinterpret_cast<UINT_PTR>(job.get()),
                    [job](const WorkerEvent& event) { OnDownloadEvent(job, event); });
  ops::NativeInstance().DownloadList().push_back(url);
  job->listed = true;
  return true;
}

bool IsDownloading(const std::wstring& url, const ostools::OleVariant& onProgress,
                   const ostools::OleVariant& onDone) {
  ComRef<IBackgroundWorker> worker = workers::GlobalWorkerList()->Find(WorkerName(url));
  DownloadJob* job = worker ? JobOf(worker.Get()) : nullptr;
  if (!job || !Runs(worker.Get())) return false;
  job->onProgress = onProgress;
  job->onDone = onDone;
  return true;
}

bool StopDownload(const std::wstring& url, bool abort) {
  try {
    ComRef<IBackgroundWorker> worker = workers::GlobalWorkerList()->Find(WorkerName(url));
    DownloadJob* job = worker ? JobOf(worker.Get()) : nullptr;
    if (!job) return false;
    job->abort = abort;
    job->stop = true;
    RemoveFromList(*job);
    return true;
  } catch (const std::exception& e) {
    workers::TraceError(L"[TNativeMethod.StopDownload]" + text::Utf8ToWide(e.what()));
    return false;
  }
}

std::wstring GetAllDownloadUrls() {
  json::IJsonArrayPtr urls = json::NewJsonArray();
  for (const std::wstring& url : ops::NativeInstance().DownloadList()) urls->AddString(url);
  return urls->ToString();
}

std::int32_t DownloadFile(const std::wstring& url, const std::wstring& file, bool resume) {
  ComRef<http::IHttpClient> client;
  http::SharedHttpClient()->Clone(client.GetAddressOf());
  client->SetResumeBrokenTransfer(resume);
  const std::int32_t result = client->DownloadFile(url, file, {}, nullptr, nullptr);
  if (result != 0)
    workers::WriteTraceLog(L"下载[" + url + L"][" + file + L"]" + client->LastError());
  return result;
}

bool CrackUrl(const std::wstring& url, http::TURLParts& parts) {
  return http::SharedHttpClient()->CrackUrl(url, parts);
}

}  // namespace nimbrel::machine

// The sibling product's device jobs: adding, installing, initialising and running applications,
// each a named background worker that calls the library while it reports through the progress
// procedures below.
//
// The library hands each report's "Tag" back as it was given. The jobs give it an id, not an
// address: a report whose Tag names no live job (a stale or foreign Tag) is ignored.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "Binders/KwbAbi.h"
#include "Json/JsonIntf.h"
#include "KwbJobRules.h"
#include "KwbMethods.h"
#include "KwbShared.h"
#include "Text/KvPair.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "Win/BoundaryGuard.h"
#include "machine/JobWorkers.h"
#include "workers/TraceLog.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::bridges {
namespace {

using binders::KwbExport;
using ostools::OleVariant;
using workers::ComRef;
using workers::IBackgroundWorker;
using workers::WorkerEvent;

// One job from StartJob to Complete. The table and the worker's event handler share ownership, so
// the job outlives its removal from the table while an event still uses it.
struct KwbJob {
  std::uint32_t id = 0;
  KwbJobSubject subject;
  // Main thread only (replaced when a page rejoins the job).
  OleVariant onProgress, onDone;
  // Set on the job's thread before the library is called; dropped at the completion.
  ComRef<IBackgroundWorker> worker;
  std::mutex lock;       // guards the three below
  std::wstring options;  // run and initialise jobs: a JSON object text
  std::wstring message;
  bool success = false;

  void SetOptions(std::wstring text) {
    std::lock_guard guard(lock);
    options = std::move(text);
  }
  std::wstring Options() {
    std::lock_guard guard(lock);
    // No options read as an empty object, which keeps the text parsable for RunItems.
    return options.empty() ? L"{}" : options;
  }
  void SetMessage(std::wstring text) {
    std::lock_guard guard(lock);
    message = std::move(text);
  }
  // Returns a copy, because the job's thread may replace the text while the main thread hands it
  // to the page.
  std::wstring Message() {
    std::lock_guard guard(lock);
    return message;
  }
};

// The live jobs by id. Any thread.
class KwbJobTable {
 public:
  std::uint32_t Add(const std::shared_ptr<KwbJob>& job) {
    std::lock_guard guard(lock_);
    // Ids start at 1, which leaves 0 free to mean "no job" in a Tag and in gCallingRunJob.
    job->id = ++lastId_;
    jobs_[job->id] = job;
    return job->id;
  }
  // The shared pointer keeps the job alive for a report in progress even if the main thread
  // removes it meanwhile.
  std::shared_ptr<KwbJob> Find(std::uint32_t id) {
    std::lock_guard guard(lock_);
    auto it = jobs_.find(id);
    return it == jobs_.end() ? nullptr : it->second;
  }
  void Remove(std::uint32_t id) {
    std::lock_guard guard(lock_);
    jobs_.erase(id);
  }

 private:
  std::mutex lock_;
  std::uint32_t lastId_ = 0;
  std::map<std::uint32_t, std::shared_ptr<KwbJob>> jobs_;
};

std::uint64_t Ticks() { return ::GetTickCount64(); }

KwbJobTable gJobs;
// Add and install jobs may run at the same time; with one throttle each, the reports of one kind
// do not use up the interval of the other.
ProgressThrottle gAddProgress(&Ticks);
ProgressThrottle gInstallProgress(&Ticks);
PositionFilter gRunPositions;
std::atomic<std::uint32_t> gCallingRunJob{0};  // the run or initialise job calling the library

// A report's Tag: an id ("" reads as 0); nullopt for anything else.
std::optional<std::uint32_t> TagId(const std::string& tag) {
  if (tag.empty()) return 0;
  std::uint32_t id = 0;
  for (char c : tag) {
    // The limit is tested before the multiplication, so the largest result is 100000000 * 10 + 9,
    // which fits 32 bits. "12x" gives nullopt, not 12.
    if (c < '0' || c > '9' || id > 100000000u) return std::nullopt;
    id = id * 10 + std::uint32_t(c - '0');
  }
  return id;
}

// A report in the library's words: its message, its position (-1 when none) and its job.
struct Report {
  std::wstring message;
  std::int32_t position = -1;
  std::optional<std::uint32_t> tag;
};

Report ReadReport(const char* kvList) {
  const std::string list = kvList;
  // The initialisers follow the order of Report's fields. A "Pos" that is missing or no number
  // becomes -1, which Deliver refuses.
  return {FromLibrary(text::GetKvPairValue(list, "Msg", "")),
          text::StrToIntDef(text::GetKvPairValue(list, "Pos", ""), -1),
          TagId(text::GetKvPairValue(list, "Tag", ""))};
}

// Hands the report to the page through the job's worker (waits until the page has it).
void Deliver(const std::shared_ptr<KwbJob>& job, const Report& report) {
  // The worker is null until Work sets it and again after Complete, so reports outside the call
  // are dropped.
  if (!job || report.position < 0 || !job->worker) return;
  // The text is stored first, since the progress event reads it from the job. Waiting below keeps
  // the next report from replacing it before the page has it.
  job->SetMessage(KwbProgressJson(job->subject, report.message, report.position));
  job->worker->ReportProgressWait(report.position);
}

void AppProgress(const char* where, ProgressThrottle& throttle, const char* kvList) {
  win::GuardedVoid(where, [&] {
    // The throttle is asked before anything is parsed, so a refused report costs little during a
    // fast copy.
    if (!kvList || !throttle.Accept()) return;
    const Report report = ReadReport(kvList);
    // Add and install reports must carry their own job's id; there is no fallback for a missing
    // Tag as in RunProgress.
    if (report.tag && *report.tag != 0) Deliver(gJobs.Find(*report.tag), report);
  });
}

// The progress procedures the library calls on the job's thread.
void __stdcall AddAppProgress(const char* kvList) {
  AppProgress("TKWBMethods.AddAppProgress", gAddProgress, kvList);
}
void __stdcall InstallAppProgress(const char* kvList) {
  AppProgress("TKWBMethods.InstallAppProgress", gInstallProgress, kvList);
}
void __stdcall RunProgress(const char* kvList) {
  win::GuardedVoid("TKWBMethods.RunProgress", [&] {
    if (!kvList) return;
    const Report report = ReadReport(kvList);
    if (!gRunPositions.Accept(report.position) || !report.tag) return;
    // A report without a Tag belongs to the job stored before the library call. If none is stored,
    // the lookup of 0 finds nothing and Deliver ignores the report.
    Deliver(gJobs.Find(*report.tag == 0 ? gCallingRunJob.load() : *report.tag), report);
  });
}

const wchar_t* TraceName(KwbJobKind kind) {
  switch (kind) {
    case KwbJobKind::AddApp: return L"[TKWBMethods.DoAddApp]";
    case KwbJobKind::InstallApp: return L"[TKWBMethods.DoInstallApp]";
    case KwbJobKind::AppInitToLocal: return L"[TKWBMethods.AppInitToLocal]";
    case KwbJobKind::RunBsSoft: return L"[TKWBMethods.DoRunBsSoft]";
  }
  return L"";
}

// The way back is TagId: job 7 sends "7" in its input, and a report carrying "7" is looked up as
// job 7.
std::string TagItem(const KwbJob& job) { return text::MakeKvPair("Tag", std::to_string(job.id)); }

// The run jobs' command line: the options' "cmdline".
std::string RunItems(KwbJob& job) {
  // Options that cannot be parsed, are no object or lack "cmdline" leave this empty, and the job
  // still runs. They are read only once the job has its kind's lock, so a page that rejoins while
  // the job waits can still change them.
  std::wstring cmdline;
  try {
    json::IJsonValuePtr options = json::JsonValueFromText(job.Options());
    if (options->Kind() == json::jvObject) {
      if (json::IJsonValuePtr v = options->AsObject()->Values(L"cmdline")) cmdline = v->AsString();
    }
  } catch (const std::exception&) {
  }
  return text::MakeKvPair("SoftName", ToLibrary(job.subject.softId)) +
         text::MakeKvPair("RunExtParam", ToLibrary(cmdline)) + TagItem(job);
}

// The library call of the job's kind, under its lock; the library's result.
int CallLibrary(KwbShared& shared, KwbJob& job, KwbBuffer& buffer) {
  binders::TKWBExtInterface& binder = shared.binder;
  switch (job.subject.kind) {
    case KwbJobKind::AddApp:
      return binder.Forward(KwbExport::AddApp, 0, std::uint8_t(0),
                            binders::kwb::ProgressProc(&AddAppProgress), buffer.data());
    case KwbJobKind::InstallApp:
      return binder.Forward(KwbExport::InstallApp, 0, ToLibrary(job.subject.appId).c_str(),
                            std::uint8_t(0), binders::kwb::ProgressProc(&InstallAppProgress),
                            buffer.data());
    case KwbJobKind::AppInitToLocal:
      return binder.Forward(KwbExport::AppInitToLocal, 0, binders::kwb::ProgressProc(&RunProgress),
                            buffer.variable());
    case KwbJobKind::RunBsSoft:
      return binder.Forward(KwbExport::AppRuning, 0, binders::kwb::ProgressProc(&RunProgress),
                            buffer.variable());
  }
  // Work takes any result other than 0 as a failure, so a kind without a case would end as a
  // failed job.
  return -1;
}

// Each form carries the Tag, without which the reports could not be matched to the job. An install
// job's application ID is missing here because CallLibrary passes it as an argument of its own.
std::string InputItems(KwbJob& job) {
  const KwbJobSubject& s = job.subject;
  switch (s.kind) {
    case KwbJobKind::AddApp:
      return text::MakeKvPair("AppId", ToLibrary(s.appId)) +
             text::MakeKvPair("AppName", ToLibrary(s.appName)) +
             text::MakeKvPair("AppPath", ToLibrary(s.appPath)) +
             text::MakeKvPair("AppVersion", ToLibrary(s.appVersion)) + TagItem(job);
    case KwbJobKind::InstallApp: return TagItem(job);
    default: return RunItems(job);
  }
}

// Jobs of one kind run one after the other, while jobs of different kinds may overlap.
win::CriticalSection& LockOf(KwbShared& shared, KwbJobKind kind) {
  switch (kind) {
    case KwbJobKind::AddApp: return shared.addLock;
    case KwbJobKind::InstallApp: return shared.installLock;
    case KwbJobKind::AppInitToLocal: return shared.initLock;
    default: return shared.runLock;
  }
}

void ResetProgress(KwbJobKind kind) {
  switch (kind) {
    case KwbJobKind::AddApp: gAddProgress.Reset(); break;
    case KwbJobKind::InstallApp: gInstallProgress.Reset(); break;
    // Run and initialise jobs share one filter, so a start of either lets the next position
    // through.
    default: gRunPositions.Reset(); break;
  }
}

bool IsRunJob(KwbJobKind kind) {
  return kind == KwbJobKind::AppInitToLocal || kind == KwbJobKind::RunBsSoft;
}

// The work event, on the job's thread. Nothing escapes: a failure is the job's outcome.
void Work(KwbShared& shared, KwbJob& job, IBackgroundWorker* worker) {
  // Cancellation is honoured only before the library is called; Work does not look at it again
  // afterwards. A job cancelled here keeps success false and an empty message.
  if (worker->CancellationPending()) {
    worker->AcceptCancellation();
    return;
  }
  job.worker = worker;
  // Held until the library returns: a second job of the same kind waits here on its own thread.
  std::lock_guard guard(LockOf(shared, job.subject.kind));
  try {
    // Input too long for the buffer raises here and becomes the job's failure through the handler
    // below.
    KwbBuffer buffer(InputItems(job));
    // Done under the kind's lock, so that a job still waiting for its turn does not reset the
    // throttle of the one that is running.
    ResetProgress(job.subject.kind);
    // Must be set before the call, because the library may report without a Tag while it runs.
    if (IsRunJob(job.subject.kind)) gCallingRunJob = job.id;
    const int result = CallLibrary(shared, job, buffer);
    if (result == 0) {
      // The message may still hold the last progress JSON; the completion does not use it after a
      // success.
      std::lock_guard jobGuard(job.lock);
      job.success = true;
    } else {
      job.SetMessage(FromLibrary(buffer.Value("ResultMsgStr")));
      workers::TraceInfo(TraceName(job.subject.kind) + job.Message());
    }
  } catch (const std::exception& e) {
    // Add and install jobs store an empty text here, which also replaces the last progress JSON.
    // Otherwise the completion would append that JSON to its failure text.
    job.SetMessage(IsRunJob(job.subject.kind) ? text::Utf8ToWide(e.what()) : std::wstring());
    workers::TraceInfo(TraceName(job.subject.kind) + job.Message());
  }
}

// The completion event, on the main thread.
void Complete(KwbShared& shared, const std::shared_ptr<KwbJob>& job, IBackgroundWorker* worker) {
  // The lists are cleaned before the page is called, so a callback that asks for the current jobs
  // no longer sees this one.
  if (job->subject.kind == KwbJobKind::AddApp) RemoveFrom(shared.adding, job->subject.appId);
  if (job->subject.kind == KwbJobKind::InstallApp) {
    RemoveFrom(shared.installing, job->subject.appId);
  }
  bool success;
  {
    std::lock_guard guard(job->lock);
    success = job->success;
  }
  const std::wstring done = KwbCompletionJson(job->subject, success, job->Message());
  // Copied so that the call at the end depends on nothing the clean-up in between does to the job.
  const OleVariant onDone = job->onDone;
  // From here on a late report with this id finds no job and is ignored.
  gJobs.Remove(job->id);
  job->worker.Reset();  // the worker holds the job: no cycle outlives it
  if (IsRunJob(job->subject.kind)) {
    std::uint32_t calling = job->id;
    // Clears the value only if it is still this job's. If job 7 completes after job 8 has stored
    // itself, the exchange fails and 8 stays.
    gCallingRunJob.compare_exchange_strong(calling, 0);
  }
  // The worker may still be listed under its name. With 0 here a new request that finds it running
  // gets no job from the table, so StartJob refuses instead of joining a finished job.
  worker->SetParam1(0);
  machine::CallPage(onDone, {OleVariant(std::wstring_view(done))});
}

void OnJobEvent(const std::shared_ptr<KwbShared>& shared, const std::shared_ptr<KwbJob>& job,
                const WorkerEvent& event) {
  // Catches what the completion or a page callback raises, so that it ends in the trace under the
  // job's kind.
  try {
    switch (event.kind) {
      case workers::weWork: Work(*shared, *job, event.worker); break;
      case workers::weProgress:
        machine::CallPage(job->onProgress, {OleVariant(std::wstring_view(job->Message()))});
        break;
      case workers::weComplete: Complete(*shared, job, event.worker); break;
      default: break;
    }
  } catch (const std::exception& e) {
    workers::TraceError(TraceName(job->subject.kind) + text::Utf8ToWide(e.what()));
  }
}

// The name is what StartJob searches for: the same kind with the same ID means the same worker. An
// add job's path is not part of it, which is why SameSubject compares that too.
std::wstring WorkerName(const KwbJobSubject& subject) {
  switch (subject.kind) {
    case KwbJobKind::AddApp: return L"addapp:" + subject.appId;
    case KwbJobKind::InstallApp: return L"installapp:" + subject.appId;
    case KwbJobKind::AppInitToLocal: return L"AppInitToLocal:" + subject.softId;
    case KwbJobKind::RunBsSoft: return L"RunBsSoft:" + subject.softId;
  }
  return L"";
}

// Whether a running job is the one the page asks for again.
bool SameSubject(const KwbJob& running, const KwbJobSubject& asked) {
  switch (asked.kind) {
    case KwbJobKind::AddApp:
      return running.subject.appId == asked.appId && running.subject.appPath == asked.appPath;
    case KwbJobKind::InstallApp: return running.subject.appId == asked.appId;
    default: return running.subject.softId == asked.softId;
  }
}

// Starts the job, or gives a running job of the same subject the page's callbacks.
bool StartJob(const std::shared_ptr<KwbShared>& shared, const KwbJobSubject& subject,
              const std::wstring& options, const OleVariant& onProgress, const OleVariant& onDone) {
  try {
    const auto list = workers::GlobalWorkerList();
    const std::wstring name = WorkerName(subject);
    if (ComRef<IBackgroundWorker> running = list->Find(name)) {
      // A running job is not started twice. The newest page's callbacks replace the earlier ones,
      // so the earlier page hears nothing more. An add request with the same ID but another path
      // is refused.
      if (machine::Runs(running.Get())) {
        const std::shared_ptr<KwbJob> job = gJobs.Find(std::uint32_t(running->Param1()));
        if (!job || !SameSubject(*job, subject)) return false;
        if (IsRunJob(subject.kind)) job->SetOptions(options);
        job->onProgress = onProgress;
        job->onDone = onDone;
        return true;
      }
      // A finished worker can still be listed; it is taken out so that its name can be used again.
      list->Remove(running.Get());
    }
    auto job = std::make_shared<KwbJob>();
    job->subject = subject;
    job->SetOptions(options);
    job->onProgress = onProgress;
    job->onDone = onDone;
    // Entered before the worker starts, because the worker is given the id and the first report
    // may look it up at once.
    gJobs.Add(job);
    try {
      // The handler holds both pointers, so the binder, the locks and the job stay alive even if
      // the page object goes while the job runs.
      machine::StartListedWorker(name, job->id, [shared, job](const WorkerEvent& event) {
        OnJobEvent(shared, job, event);
      });
    } catch (...) {
      gJobs.Remove(job->id);
      throw;
    }
    // Listed only after a successful start. Complete, which takes the ID out again, runs on the
    // main thread as well.
    if (subject.kind == KwbJobKind::AddApp) AddOnce(shared->adding, subject.appId);
    if (subject.kind == KwbJobKind::InstallApp) AddOnce(shared->installing, subject.appId);
    return true;
  } catch (const std::exception& e) {
    workers::TraceError(TraceName(subject.kind) + text::Utf8ToWide(e.what()));
    return false;
  }
}

// A member that is missing reads as "", so the page may leave out everything but "appId".
std::wstring Member(const json::IJsonObjectPtr& object, const wchar_t* key) {
  json::IJsonValuePtr value = object->Values(key);
  return value ? value->AsString() : L"";
}

}  // namespace

bool TKWBMethods::AddApp(const std::wstring& app, const OleVariant& onProgress,
                         const OleVariant& onDone) {
  KwbJobSubject subject;
  subject.kind = KwbJobKind::AddApp;
  try {
    json::IJsonValuePtr value = json::JsonValueFromText(app);
    if (value->Kind() != json::jvObject) return false;
    const json::IJsonObjectPtr object = value->AsObject();
    subject.appId = Member(object, L"appId");
    subject.appName = Member(object, L"appName");
    subject.appPath = Member(object, L"appPath");
    subject.appVersion = Member(object, L"appVersion");
  } catch (const std::exception&) {
    return false;
  }
  // The ID forms the worker's name; with an empty one, unrelated requests would meet under
  // "addapp:".
  if (subject.appId.empty()) return false;
  return StartJob(shared_, subject, L"", onProgress, onDone);
}

bool TKWBMethods::InstallApp(const std::wstring& appId, const OleVariant& onProgress,
                             const OleVariant& onDone) {
  KwbJobSubject subject;
  subject.kind = KwbJobKind::InstallApp;
  subject.appId = appId;
  // The options stay empty because only the run and initialise jobs read them.
  return StartJob(shared_, subject, L"", onProgress, onDone);
}

bool TKWBMethods::RunBsSoft(const std::wstring& softId, const std::wstring& options,
                            const OleVariant& onProgress, const OleVariant& onDone) {
  KwbJobSubject subject;
  subject.kind = KwbJobKind::RunBsSoft;
  subject.softId = softId;
  return StartJob(shared_, subject, options, onProgress, onDone);
}

// Differs from RunBsSoft only in the kind, which gives it another worker name, another lock and
// another library function. Initialising and running the same software are therefore separate jobs
// and do not join each other.
bool TKWBMethods::AppInitToLocal(const std::wstring& softId, const std::wstring& options,
                                 const OleVariant& onProgress, const OleVariant& onDone) {
  KwbJobSubject subject;
  subject.kind = KwbJobKind::AppInitToLocal;
  subject.softId = softId;
  return StartJob(shared_, subject, options, onProgress, onDone);
}

}  // namespace nimbrel::bridges

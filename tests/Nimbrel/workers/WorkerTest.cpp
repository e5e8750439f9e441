// Background workers against the real system: threads, hidden windows of the main thread,
// posted reports and the trace log.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/ComObject.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"
#include "pluginhost/TestHost.h"
#include "support/TestSupport.h"
#include "workers/BackgroundWorker.h"
#include "workers/TraceLog.h"
#include "workers/WorkerIntf.h"

using namespace nimbrel::workers;
using pluginhost::PumpUntil;

namespace {

// Events as "<kind>:<progress or values>@<main|worker>", in arrival order.
struct Journal {
  // Guards lines, since the work event is added on the worker's thread and the others on the main
  // thread.
  std::mutex m;
  std::vector<std::string> lines;
  std::atomic<bool> completed{false};
  std::atomic<bool> completedCancelled{false};
  std::wstring failure;  // of the completion
  void Add(const WorkerEvent& e) {
    // Indexed by the event's kind, so the order must match the enum's values.
    static const char* kinds[] = {"start", "work", "progress", "complete", "feedback"};
    std::string line = kinds[e.kind];
    if (e.kind == weProgress) line += ":" + std::to_string(e.progress);
    if (e.kind == weFeedback)
      line += ":" + std::to_string(e.value1) + "," + std::to_string(e.value2);
    line += ::GetCurrentThreadId() == MainThreadId() ? "@main" : "@worker";
    {
      std::lock_guard lock(m);
      lines.push_back(line);
    }
    // completed is set last: whoever sees it true can read failure and the cancelled flag, which
    // were stored before it.
    if (e.kind == weComplete) {
      completedCancelled = e.flag;
      failure = e.failure;
      completed = true;
    }
  }
  // Answers a copy made under the lock, so the caller can compare it while events still arrive.
  std::vector<std::string> Lines() {
    std::lock_guard lock(m);
    return lines;
  }
};

std::string TraceText() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return testing_support::ReadFileBytes(
      nimbrel::workers::TraceLogFile(win::ModulePath(nullptr), now));
}

std::string Ansi(const std::wstring& text) { return win::WideToAnsi(text); }

// How often a text occurs in the trace file (which earlier runs of the tests share).
size_t TraceCount(const std::wstring& text) {
  // The wanted text must not be empty: the search moves on by its length and would otherwise stay
  // in place forever.
  const std::string trace = TraceText(), wanted = Ansi(text);
  size_t n = 0;
  for (size_t at = 0; (at = trace.find(wanted, at)) != std::string::npos; at += wanted.size()) ++n;
  return n;
}

// Counts its own destruction (kept as a worker's Data to see when the worker is freed).
class Sentinel : public win::ComObject<IUnknown> {
 public:
  // Keeps only a reference, so the counter has to outlive the worker that holds this object.
  explicit Sentinel(std::atomic<int>& freed) : freed_(freed) {}
  ~Sentinel() override { ++freed_; }

 private:
  std::atomic<int>& freed_;
};

class Workers : public ::testing::Test {
 protected:
  void SetUp() override { GlobalWorkerFactory(); }  // the test's thread is the main thread
  // Gives up the factory after each test, so the next SetUp begins with a new one; a worker left
  // running by a failed test is shut down here too.
  void TearDown() override { ReleaseGlobalWorkerFactory(false); }
};

}  // namespace

TEST_F(Workers, ReportsReachTheMainThreadInOrderAndTheWaitingFormsWaitForTheirHandler) {
  Journal journal;
  // Set when the feedback is handled on the main thread and read by the worker right after its
  // waiting call, which shows that the call did not return too early.
  std::atomic<bool> feedbackHandled{false};
  std::atomic<bool> sawHandledBeforeReturn{false};
  std::atomic<bool> synchronizedOnMain{false};
  auto worker = GlobalWorkerList()->Add(L"job", L"");
  worker->ExecuteWith([&](const WorkerEvent& e) {
    journal.Add(e);
    if (e.kind == weFeedback) feedbackHandled = true;
    if (e.kind != weWork) return;
    // Posted and waiting reports alternate, so a waiting one that overtook an earlier posted one
    // would show up as a changed order in the journal.
    e.worker->ReportProgress(1);
    e.worker->ReportProgressWait(2);
    e.worker->ReportProgress(3);
    e.worker->ReportFeedbackWait(7, 8);
    sawHandledBeforeReturn = feedbackHandled.load();
    // Lives on the worker's stack; the pointer stays valid because Synchronize returns only after
    // the function has run.
    int argument = 5;
    e.worker->Synchronize(
        [&](void* arg) {
          synchronizedOnMain =
              ::GetCurrentThreadId() == MainThreadId() && *static_cast<int*>(arg) == 5;
        },
        &argument);
  });
  // Busy as soon as ExecuteWith returns, before any message has been pumped.
  EXPECT_TRUE(worker->IsBusy());
  ASSERT_TRUE(PumpUntil([&] { return journal.completed.load(); }));
  EXPECT_EQ(journal.Lines(), (std::vector<std::string>{
                                 "start@main", "work@worker", "progress:1@main", "progress:2@main",
                                 "progress:3@main", "feedback:7,8@main", "complete@main"}));
  EXPECT_TRUE(sawHandledBeforeReturn);
  EXPECT_TRUE(synchronizedOnMain);
  EXPECT_FALSE(journal.completedCancelled);
  EXPECT_FALSE(worker->IsBusy());
  EXPECT_TRUE(worker->Finished());
  // The thread id falls back to 0 once the job is complete.
  EXPECT_EQ(worker->ThreadID(), 0u);
}

TEST_F(Workers, ReportsFromAnyOtherThreadRaiseAndABusyWorkerCannotStartAgain) {
  auto worker = GlobalWorkerFactory()->NewWorker(L"download:x", L"", nullptr);
  // The worker has not been started, and the caller is the main thread: a report is accepted only
  // from the thread that runs the work routine.
  try {
    worker->ReportProgress(1);
    FAIL() << "reporting from the main thread must raise";
  } catch (const EBackgroundWorker& e) {
    EXPECT_EQ(text::Utf8ToWide(e.what()),
              L"您必须在OnWork或OnWorkProc事件函数中调用【download:x.ReportProgress】");
  }
  EXPECT_THROW(worker->AcceptCancellation(), EBackgroundWorker);

  // A manual-reset event that keeps the job busy until the refusal has been checked. The routine's
  // wait is limited to ten seconds, so a failure here cannot block it forever.
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  worker->ExecuteWith([&](const WorkerEvent& e) {
    if (e.kind == weWork) ::WaitForSingleObject(release, 10000);
  });
  try {
    worker->Execute();
    FAIL() << "a busy worker must refuse to start";
  } catch (const EBackgroundWorker& e) {
    EXPECT_EQ(text::Utf8ToWide(e.what()), L"【download:x】已经在执行了");
  }
  ::SetEvent(release);
  worker->WaitFor();
  EXPECT_FALSE(worker->IsBusy());
  ::CloseHandle(release);
}

TEST_F(Workers, CancelledJobCompletesAsCancelled) {
  Journal journal;
  auto worker = GlobalWorkerFactory()->NewWorker(L"loop", L"", nullptr);
  // The cancel request is made only once the work routine runs, so it meets a job in progress
  // rather than one that has yet to start.
  std::atomic<bool> running{false};
  worker->ExecuteWith([&](const WorkerEvent& e) {
    journal.Add(e);
    if (e.kind != weWork) return;
    running = true;
    while (!e.worker->CancellationPending()) ::Sleep(1);
    e.worker->AcceptCancellation();
  });
  ASSERT_TRUE(PumpUntil([&] { return running.load(); }));
  EXPECT_TRUE(worker->Cancel());
  // Nothing pumps messages after this call, yet the completion is expected to be there: WaitFor
  // itself has to let the main thread handle it.
  worker->WaitFor();
  EXPECT_TRUE(journal.completed);
  EXPECT_TRUE(journal.completedCancelled);
  EXPECT_TRUE(worker->Cancelled());
  EXPECT_FALSE(worker->Cancel()) << "no longer busy";
}

TEST_F(Workers, AFailingWorkRoutineCompletesAsFailedWithItsErrorText) {
  Journal journal;
  auto worker = GlobalWorkerFactory()->NewWorker(L"failing", L"", nullptr);
  // The process id makes the text unique in the trace file, which earlier runs have written to as
  // well.
  const std::string marker = "boom " + std::to_string(::GetCurrentProcessId());
  worker->ExecuteWith([&](const WorkerEvent& e) {
    journal.Add(e);
    // The worker has to catch this on its own thread; an exception that left the thread would end
    // the whole process.
    if (e.kind == weWork) throw std::runtime_error(marker);
  });
  ASSERT_TRUE(PumpUntil([&] { return journal.completed.load(); }));
  EXPECT_EQ(journal.failure, text::Utf8ToWide(marker)) << "the completion names the failure";
  EXPECT_FALSE(journal.completedCancelled) << "nobody cancelled the job";
  EXPECT_FALSE(worker->Cancelled());
  EXPECT_NE(TraceText().find(Ansi(L"【异常】[TBackgroundWorker.DoWork]") + marker),
            std::string::npos);

  // The next run of the same worker starts without the old failure.
  journal.completed = false;
  // completed was set back just before, as PumpUntil would otherwise return at once on the first
  // run's result. The journal then takes over the new completion's failure text, which must be
  // empty.
  worker->ExecuteWith([&](const WorkerEvent& e) { journal.Add(e); });
  ASSERT_TRUE(PumpUntil([&] { return journal.completed.load(); }));
  EXPECT_EQ(journal.failure, L"");
}

TEST_F(Workers, TheThreadKeepsItsWorkerUntilTheCompletionWasHandled) {
  std::atomic<int> freed{0};
  Journal journal;
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    auto worker = GlobalWorkerFactory()->NewWorker(L"orphan", L"", nullptr);
    // The temporary pointer drops its reference at the end of this statement, so from here on the
    // sentinel lives exactly as long as the worker keeps its Data.
    worker->SetData(win::MakeComObject<Sentinel>(freed).Get());
    worker->ExecuteWith([&](const WorkerEvent& e) {
      journal.Add(e);
      if (e.kind == weWork) ::WaitForSingleObject(release, 10000);
    });
  }  // the only outside reference is gone while the job runs
  // The routine is still blocked on the event, so only the running job can be holding the worker.
  EXPECT_EQ(freed, 0);
  ::SetEvent(release);
  ASSERT_TRUE(PumpUntil([&] { return journal.completed.load(); }));
  // completed becomes true inside the handler, while the worker still exists; its last reference
  // must be gone by the time PumpUntil returns.
  EXPECT_EQ(freed, 1) << "freed once its completion was handled";
  ::CloseHandle(release);
}

TEST_F(Workers, ShuttingDownCancelsWaitsAndEndsOnlyAWorkerThatIgnoresIt) {
  // One worker stops when asked (it is blocked in a waiting report that nobody handles, since
  // the main thread does not pump); one never looks at the request.
  std::atomic<bool> politeStarted{false}, stubbornStarted{false}, politeReturned{false};
  // Never set before the shut-down, so the stubborn routine cannot end by itself in time.
  std::atomic<bool> stop{false};
  auto polite = GlobalWorkerList()->Add(L"polite", L"");
  polite->ExecuteWith([&](const WorkerEvent& e) {
    if (e.kind != weWork) return;
    politeStarted = true;
    while (!e.worker->CancellationPending()) e.worker->ReportProgressWait(1);
    e.worker->AcceptCancellation();
    // Reached only if the blocked report returned and the loop saw the request; a thread that was
    // cut off would leave it false.
    politeReturned = true;
  });
  auto stubborn = GlobalWorkerList()->Add(L"stubborn", L"");
  stubborn->ExecuteWith([&](const WorkerEvent& e) {
    if (e.kind != weWork) return;
    stubbornStarted = true;
    while (!stop) ::Sleep(5);
  });
  while (!politeStarted || !stubbornStarted) ::Sleep(1);
  // The trace file outlives a test run, so only the growth of these counts says something: one
  // more line for the stubborn worker, none for the polite one.
  const size_t stubbornForced = TraceCount(L"在关闭应用程序之前, 必须先关闭【stubborn】");
  const size_t politeForced = TraceCount(L"必须先关闭【polite】");

  // Called on the main thread, which therefore handles no reports meanwhile. The shut-down itself
  // has to release the polite worker from its waiting report.
  ReleaseGlobalWorkerFactory(false);
  EXPECT_TRUE(politeReturned) << "the polite worker ended its routine itself";
  EXPECT_FALSE(polite->IsBusy());
  EXPECT_FALSE(stubborn->IsBusy());
  EXPECT_EQ(TraceCount(L"在关闭应用程序之前, 必须先关闭【stubborn】"), stubbornForced + 1);
  EXPECT_EQ(TraceCount(L"必须先关闭【polite】"), politeForced);
  // Lets the routine leave its loop should its thread still run.
  stop = true;
}

TEST_F(Workers, TheListFindsByNameWithoutCaseAndPurgesFinishedWorkers) {
  auto list = GlobalWorkerFactory()->NewWorkerList();
  auto a = list->Add(L"download:x", L"a");
  auto b = list->Add(L"install:y", L"B");
  EXPECT_EQ(list->Find(L"DOWNLOAD:X"), a);
  EXPECT_EQ(list->Find(L"none"), nullptr);
  // The name matches, but the namespace was added as "a" and is asked for as "A", hence -1. The
  // next line swaps the cases and finds index 0.
  EXPECT_EQ(list->IndexOfName(L"download:x", L"A"), -1) << "the namespace counts with case";
  EXPECT_EQ(list->IndexOfName(L"Download:X", L"a"), 0);
  EXPECT_THROW(list->Add(L"", L""), EBackgroundWorker);

  // Marks the worker as finished without running it, which is all that Purge looks for here.
  a->SetFinished(true);
  EXPECT_EQ(list->Find(L"download:x"), a) << "a finished worker stays until the purge";
  list->Purge();
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->First(), b);
  // The worker left over was added with the namespace "B", so this lower-case text must still
  // match it.
  list->Clear(L"b");
  EXPECT_EQ(list->Count(), 0) << "namespaces of Clear compare without case";
}

// The child part: unloads the probe module while its worker waits for the main thread.
TEST(WorkerUnload, DISABLED_UnloadWhileBusy) {
  // The DISABLED_ prefix keeps this case out of ordinary runs; the test below starts it by name in
  // a process of its own. It does not use the Workers fixture, because the probe module brings its
  // own factory and wires the main thread itself.
  HMODULE probe = ::LoadLibraryW((testing_support::ExeDir() + L"nimbrel_worker_probe.dll").c_str());
  ASSERT_NE(probe, nullptr);
  // GetProcAddress checks no types, so this pointer type must repeat the probe's signature and
  // calling convention exactly.
  auto start = reinterpret_cast<DWORD(__stdcall*)(volatile LONG*)>(
      reinterpret_cast<void*>(::GetProcAddress(probe, "StartBusyWorker")));
  ASSERT_NE(start, nullptr);
  // The probe counts into this variable through its address, so it must stay alive until the
  // worker has ended.
  volatile LONG handled = 0;
  const DWORD threadId = start(&handled);
  // Opened while the thread still runs: the handle stays valid after its end, whereas the id alone
  // could then be given to another thread.
  HANDLE thread = ::OpenThread(SYNCHRONIZE, FALSE, threadId);
  ASSERT_NE(thread, nullptr);
  // Three handled reports show that the worker is inside its reporting loop and that the main
  // thread really serves it.
  ASSERT_TRUE(PumpUntil([&] { return handled >= 3; }));
  const std::string forced = Ansi(L"必须先关闭【busy】");
  const auto count = [&] {
    const std::string trace = TraceText();
    size_t n = 0;
    for (size_t at = 0; (at = trace.find(forced, at)) != std::string::npos; at += forced.size())
      ++n;
    return n;
  };
  const size_t forcedBefore = count();
  ::FreeLibrary(probe);  // the worker is blocked in a waiting report right now or soon
  EXPECT_EQ(::WaitForSingleObject(thread, 5000), WAIT_OBJECT_0) << "its thread has ended";
  EXPECT_EQ(TraceCount(L"必须先关闭【busy】"), forcedBefore)
      << "the worker stopped when asked, it was not cut off";
  ::CloseHandle(thread);
  // Messages the worker posted before the unload must not reach a window of the unloaded code.
  const ULONGLONG until = ::GetTickCount64() + 300;
  // Pumps for about 300 ms; a message still bound for a window procedure in the unloaded module
  // would crash the child here, before it writes its marker file.
  PumpUntil([&] { return ::GetTickCount64() > until; });
  testing_support::WriteFileBytes(testing_support::ExeDir() + L"worker_unload_" +
                                      std::to_wstring(::GetCurrentProcessId()) + L".done",
                                  "done");
}

TEST(WorkerUnload, UnloadingTheModuleWhileAWorkerIsBusyCancelsItWithinTheBound) {
  // A separate process, because a hang or crash during the unload would otherwise take the whole
  // test run with it.
  HANDLE child = testing_support::StartTestInChild("WorkerUnload.DISABLED_UnloadWhileBusy");
  ASSERT_NE(child, nullptr);
  if (::WaitForSingleObject(child, 30000) != WAIT_OBJECT_0) {
    ::TerminateProcess(child, 1);
    ::CloseHandle(child);
    FAIL() << "the unload must not hang";
  }
  DWORD code = 1;
  ::GetExitCodeProcess(child, &code);
  // The child put its own process id into the file name. The id is asked for through the handle,
  // so this has to come before the handle is closed.
  const std::wstring marker = testing_support::ExeDir() + L"worker_unload_" +
                              std::to_wstring(::GetProcessId(child)) + L".done";
  ::CloseHandle(child);
  EXPECT_EQ(code, 0u);
  // The exit code alone is not enough, as a run in which no test matched the name can also end
  // with 0. Deleting the file proves that it existed and cleans up.
  EXPECT_TRUE(::DeleteFileW(marker.c_str())) << "the child ran the unload case to its end";
}

TEST_F(Workers, TheFactoryWindowHandsMessagesToItsHooksLastAddedFirst) {
  // Static, so that the lambda needs no capture: only then can +hook turn it into the plain
  // function pointer passed to AddMessageHook.
  static std::vector<UINT_PTR> calls;
  calls.clear();
  auto hook = [](UINT_PTR value, TMessage& msg, bool& handled) {
    calls.push_back(value);
    if (value == 2 && msg.Msg == WM_APP + 7) {
      msg.Result = 42;
      handled = true;
    }
  };
  IWorkerFactory* factory = GlobalWorkerFactory();
  factory->AddMessageHook(+hook, 1);
  factory->AddMessageHook(+hook, 2);
  // The hook added last, with value 2, is asked first. It sets the result 42 and handled, which
  // ends the round before value 1 is reached.
  EXPECT_EQ(factory->SendMessage(WM_APP + 7, 0, 0), 42);
  EXPECT_EQ(calls, (std::vector<UINT_PTR>{2}))
      << "the last hook handled it; the first was not asked";
  calls.clear();
  factory->SendMessage(WM_APP + 8, 0, 0);
  // Neither hook handles this message, so both are asked, the later one first.
  EXPECT_EQ(calls, (std::vector<UINT_PTR>{2, 1}));
  factory->ClearMessageHooks();
}

namespace {

BOOL CALLBACK CollectHiddenWindow(HWND h, LPARAM p) {
  wchar_t cls[64] = {};
  ::GetClassNameW(h, cls, 64);
  if (std::wstring(cls) == L"NimbrelHiddenWindow")
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
  // TRUE continues the enumeration, so all windows of the class are collected.
  return TRUE;
}

// The workers' hidden windows of this (the main) thread.
std::vector<HWND> HiddenWindows() {
  // Only windows of the calling thread are listed, so this must be called on the main thread to
  // see the workers' windows.
  std::vector<HWND> out;
  ::EnumThreadWindows(::GetCurrentThreadId(), &CollectHiddenWindow, reinterpret_cast<LPARAM>(&out));
  return out;
}

}  // namespace

// The factory's message window is made at its first use, on the main thread also when another
// thread asks first, and then stays the same.
TEST_F(Workers, TheFactoryMakesItsMessageWindowOnTheMainThreadAtItsFirstUse) {
  // SetUp has already made the factory, so this shows that the factory alone creates no window.
  EXPECT_TRUE(HiddenWindows().empty()) << "no message window before its first use";
  std::atomic<HWND> asked{nullptr};
  std::atomic<bool> done{false};
  std::thread other([&] {
    asked = GlobalWorkerFactory()->Handle();
    done = true;
  });
  // The main thread has to pump while the other one asks, because the window is made here on its
  // behalf; joining first would leave both waiting for each other.
  const bool answered = PumpUntil([&] { return done.load(); });
  // Joined before the first ASSERT: a failed one leaves the function, and destroying a thread that
  // is still joinable ends the process.
  other.join();
  ASSERT_TRUE(answered);
  ASSERT_NE(asked.load(), nullptr);
  EXPECT_EQ(::GetWindowThreadProcessId(asked, nullptr), ::GetCurrentThreadId());
  // Exactly one window, so the request from the other thread did not create a second one.
  EXPECT_EQ(HiddenWindows(), std::vector<HWND>{asked.load()});
  EXPECT_EQ(GlobalWorkerFactory()->Handle(), asked.load());
}

// A waiting report whose message cannot be posted (the worker's window is gone) must not wait
// for a handler that will never run: every waiting form returns at once.
TEST_F(Workers, AWaitingReportThatCannotBePostedReturnsAtOnce) {
  // Taken before the job starts; the window that appears in addition afterwards is the job's own.
  const std::vector<HWND> before = HiddenWindows();
  win::UniqueHandle windowGone(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  win::UniqueHandle reportsReturned(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  auto worker = GlobalWorkerFactory()->NewWorker(L"orphaned-reports", L"", nullptr);
  // The routine holds back its reports until the window is destroyed, so posting is bound to fail
  // for all three waiting forms. The second event is set only if every one of them returned.
  worker->ExecuteWith([&](const WorkerEvent& e) {
    if (e.kind != weWork) return;
    ::WaitForSingleObject(windowGone.get(), 10000);
    e.worker->ReportProgressWait(1);
    e.worker->ReportFeedbackWait(2, 3);
    e.worker->Synchronize([](void*) {}, nullptr);
    ::SetEvent(reportsReturned.get());
  });
  // Found by comparison with the earlier list. Destroying it from here works because a window can
  // be destroyed only by the thread that created it, and that is the main thread.
  HWND window = nullptr;
  for (HWND h : HiddenWindows())
    if (std::find(before.begin(), before.end(), h) == before.end()) window = h;
  ASSERT_NE(window, nullptr) << "the job's window";
  ::DestroyWindow(window);
  ::SetEvent(windowGone.get());
  // Bounded: a report stuck waiting is released by the shut-down in TearDown.
  EXPECT_EQ(::WaitForSingleObject(reportsReturned.get(), 10000), WAIT_OBJECT_0)
      << "a waiting report hangs after its post failed";
}

// Start-up of the client against the floor of any program of its shape: the client's start to its
// main window shown after the sample page's first document complete, as a ratio to the start of
// the floor program (StartupFloor.cpp: the same system libraries imported, a top-level and a
// child window shown and painted once). Both are started the same way from this process, in
// alternating runs (common/AlternatingRuns.h). Every client run is checked (its main window
// showed, its day log holds the document-complete event), every floor run too (both windows
// painted, every import bound), and the floor's imports are checked once against the client's.
//
// Beside the figure: the client's own steps, read from the time stamps of the day-log lines each
// step writes, as medians over the client runs.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Text/PathText.h"
#include "PeImports.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/FolderEntries.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"
#include "common/AlternatingRuns.h"

namespace {

using Clock = std::chrono::steady_clock;
// A client run takes up to a few seconds on a loaded machine: fifteen pairs end within a minute or
// two, and their median ignores seven disturbed ones.
constexpr int kPairs = 15;
constexpr DWORD kTimeoutMs = 60000;

// The client's steps, each ended by the first day-log line that holds the marker (searched after
// the previous step's line).
struct Step {
  const wchar_t* marker;
  const char* name;
};
const Step kSteps[] = {
    {L"进程创建", "program, runtime and framework loaded, host steps before InitWebCore"},
    {L"laodCEF", "start-up parameters merged"},
    {L"创建窗口", "engine started, framework main window made"},
    {L"当前进程", "install record, update trigger, hand-over check, splash shown"},
    {L"启动结束!", "main browser window made"},
    {L"begin Load URL", "message loop running, start page requested"},
    {L"OnDocumentComplete", "start page loaded (scripts, page calls, plug-in)"},
};
constexpr const char* kShownStep = "main window shown after document complete";

std::wstring BenchDir() { return text::FolderOf(win::ModulePath(nullptr)); }

// Starts `program` with `arguments` in `folder`; the process handle, or none.
win::UniqueHandle Start(const std::wstring& program, const std::wstring& arguments,
                        const std::wstring& folder) {
  std::wstring cmd = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &si, &pi)) {
    return {};
  }
  ::CloseHandle(pi.hThread);
  return win::UniqueHandle(pi.hProcess);
}

std::int64_t LocalMs(const SYSTEMTIME& t) {
  FILETIME ft;
  ::SystemTimeToFileTime(&t, &ft);
  return std::int64_t((ULONGLONG(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) / 10000);
}

std::int64_t LocalNowMs() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return LocalMs(now);
}

// The local time of a day-log line ("YYYY-MM-DD HH:MM:SS.zzz: ..."), in ms; -1 when none.
std::int64_t LineTimeMs(const std::string& line) {
  SYSTEMTIME t{};
  unsigned y, mo, d, h, mi, s, ms;
  if (std::sscanf(line.c_str(), "%4u-%2u-%2u %2u:%2u:%2u.%3u", &y, &mo, &d, &h, &mi, &s, &ms) != 7)
    return -1;
  t.wYear = WORD(y), t.wMonth = WORD(mo), t.wDay = WORD(d), t.wHour = WORD(h), t.wMinute = WORD(mi),
  t.wSecond = WORD(s), t.wMilliseconds = WORD(ms);
  return LocalMs(t);
}

// Whether a main browser window of the process shows on screen. The windows are looked up by
// class, and only those are asked about: a search that asked about every window of the desktop
// each millisecond would slow down the client it measures, whose every window call goes
// through the same Wine server.
bool MainWindowShown(DWORD processId) {
  for (HWND h = nullptr;
       (h = ::FindWindowExW(nullptr, h, L"TfrmSubBrowser", nullptr)) != nullptr;) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    if (pid != processId || !::IsWindowVisible(h)) continue;
    // Made hidden, the window may be visible at 0 x 0 off screen before it is shown properly.
    RECT r{};
    ::GetWindowRect(h, &r);
    if (r.right - r.left > 0 && r.right > 0) return true;
  }
  return false;
}

// Calls f with the path of each day-log file ("Quillon_[<day>].log") of the client in `folder`.
template <class F>
void ForEachDayLog(const std::wstring& folder, F&& f) {
  win::ForEachEntry(folder + L"Temp", [&](const WIN32_FIND_DATAW& data) {
    const std::wstring_view name = data.cFileName;
    if (name.starts_with(L"Quillon_[") && name.ends_with(L"].log"))
      f(folder + L"Temp\\" + data.cFileName);
  });
}

// One client run: its start time, when its main window showed, and its day log.
struct ClientRun {
  std::int64_t startLocalMs = 0;
  double shownMs = -1;
  std::string dayLog;
};

class Client {
 public:
  explicit Client(std::wstring folder) : folder_(std::move(folder)) {}

  // Outside the clock: the run's day log starts empty, so it holds this run's lines only.
  void Prepare() {
    run_ = ClientRun{};
    ForEachDayLog(folder_, [](const std::wstring& file) { ::DeleteFileW(file.c_str()); });
  }

  // Seconds from the client's start to its main window showing; -1 when it did not show.
  double Run() {
    run_.startLocalMs = LocalNowMs();
    const auto start = Clock::now();
    win::UniqueHandle process = Start(folder_ + L"Velmont.exe", L"", folder_);
    if (!process) return -1;
    const DWORD processId = ::GetProcessId(process.get());
    auto elapsedMs = [&] {
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    while (elapsedMs() < kTimeoutMs) {
      if (MainWindowShown(processId)) {
        run_.shownMs = elapsedMs();
        break;
      }
      if (::WaitForSingleObject(process.get(), 1) == WAIT_OBJECT_0) break;
    }
    ::TerminateProcess(process.get(), 1);
    ::WaitForSingleObject(process.get(), kTimeoutMs);
    return run_.shownMs / 1e3;
  }

  std::string Check() {
    if (run_.shownMs < 0) return "the main window did not show";
    ForEachDayLog(folder_, [&](const std::wstring& file) {
      std::string bytes;
      if (win::ReadFileBytes(file, bytes)) run_.dayLog += bytes;
    });
    if (run_.dayLog.find("OnDocumentComplete") == std::string::npos)
      return "no document-complete event in the run's day log";
    runs_.push_back(run_);
    return "";
  }

  // Prints the median length of each step over the checked runs that logged every step.
  void PrintSteps() const {
    std::map<std::string, std::vector<double>> lengths;
    int complete = 0;
    // The first run warms the files and libraries up and is not counted.
    for (std::size_t i = 1; i < runs_.size(); ++i) {
      const ClientRun& r = runs_[i];
      std::vector<double> ends;
      std::size_t from = 0;
      for (const Step& step : kSteps) {
        const std::size_t at = r.dayLog.find(win::WideToAnsi(step.marker), from);
        if (at == std::string::npos) break;
        const std::size_t line = r.dayLog.rfind('\n', at);
        ends.push_back(
            double(LineTimeMs(r.dayLog.substr(line == std::string::npos ? 0 : line + 1)) -
                   r.startLocalMs));
        from = at;
      }
      if (ends.size() != std::size(kSteps)) continue;
      ++complete;
      double previous = 0;
      for (std::size_t i = 0; i < ends.size(); ++i) {
        lengths[kSteps[i].name].push_back(ends[i] - previous);
        previous = ends[i];
      }
      lengths[kShownStep].push_back(r.shownMs - previous);
    }
    std::printf(
        "  the client's steps (median ms [min..max] of %d runs, from day-log time stamps):\n",
        complete);
    auto print = [&](const char* name) {
      const bench::Spread s = bench::SpreadOf(lengths[name]);
      std::printf("    %-72s %6.0f [%.0f..%.0f]\n", name, s.median, s.min, s.max);
    };
    for (const Step& step : kSteps) print(step.name);
    print(kShownStep);
    std::fflush(stdout);
  }

 private:
  std::wstring folder_;
  ClientRun run_;
  std::vector<ClientRun> runs_;
};

class Floor {
 public:
  explicit Floor(std::wstring program)
      : program_(std::move(program)),
        eventName_(L"VelmontStartupFloorPainted_" + std::to_wstring(::GetCurrentProcessId())),
        painted_(::CreateEventW(nullptr, TRUE, FALSE, eventName_.c_str())) {}

  void Prepare() {
    ::ResetEvent(painted_.get());
    signalled_ = timedOut_ = false;
    seconds_ = 0;
    exitCode_ = 1;
  }

  // Seconds from the floor's start to both of its windows painted.
  double Run() {
    const auto start = Clock::now();
    win::UniqueHandle process = Start(program_, eventName_, BenchDir());
    if (!process) return -1;
    const HANDLE both[] = {painted_.get(), process.get()};
    const DWORD waited = ::WaitForMultipleObjects(2, both, FALSE, kTimeoutMs);
    signalled_ = waited == WAIT_OBJECT_0;
    timedOut_ = waited == WAIT_TIMEOUT;
    seconds_ = std::chrono::duration<double>(Clock::now() - start).count();
    ::WaitForSingleObject(process.get(), kTimeoutMs);
    ::GetExitCodeProcess(process.get(), &exitCode_);
    return seconds_;
  }

  std::string Check() const {
    const std::string ended = "the floor program ended with " + std::to_string(exitCode_) +
                              " after " + std::to_string(int(seconds_ * 1000)) + " ms";
    if (timedOut_) return "the floor program did not paint within the time-out";
    if (!signalled_) return "the floor program did not paint (" + ended + ")";
    return exitCode_ == 0 ? "" : ended;
  }

 private:
  std::wstring program_, eventName_;
  win::UniqueHandle painted_;
  bool signalled_ = false, timedOut_ = false;
  double seconds_ = 0;
  DWORD exitCode_ = 1;
};

std::set<std::string> Imports(const std::wstring& file) {
  std::string bytes;
  if (!win::ReadFileBytes(file, bytes)) return {};
  return bench::PeImports(bytes).value_or(std::set<std::string>{});
}

// "" when the floor imports exactly the system libraries that the main program and the framework
// library import together (libraries that lie in the application folder are the client's own).
std::string CompareImports(const std::wstring& app, const std::wstring& floor) {
  std::set<std::string> client = Imports(app + L"Velmont.exe");
  for (const std::string& name : Imports(app + L"Corvane.dll")) client.insert(name);
  if (client.empty()) return "the client's imports could not be read";
  std::set<std::string> system;
  for (const std::string& name : client)
    if (!win::FileExists(app + win::AnsiToWide(name))) system.insert(name);
  const std::set<std::string> own = Imports(floor);
  std::string missing, extra;
  for (const std::string& name : system)
    if (!own.count(name)) missing += " " + name;
  for (const std::string& name : own)
    if (!system.count(name)) extra += " " + name;
  if (missing.empty() && extra.empty()) return "";
  return "the floor program's imports differ from the client's (missing:" + missing +
         "; extra:" + extra + ")";
}

}  // namespace

// Usage: velmont_startup_bench.exe [application folder]; the sample application of this build by
// default (another folder compares another build of the client with the same floor).
int main(int argc, char** argv) {
  const std::wstring dir = BenchDir();
  std::wstring sample = dir + L"..\\sample-app\\";
  if (argc > 1) {
    sample = win::AnsiToWide(argv[1]);
    if (sample.back() != L'\\') sample += L'\\';
  }
  const std::wstring floorProgram = dir + L"velmont\\bench_startup_floor.exe";
  const std::wstring folder = dir + L"startup-bench\\";
  if (!win::FileExists(sample + L"Velmont.exe") || !win::FileExists(floorProgram)) {
    std::printf("the sample application or the floor program is not built\n");
    return 1;
  }
  if (const std::string wrong = CompareImports(sample, floorProgram); !wrong.empty()) {
    std::printf("startup vs floor: ratio REFUSED: %s\n", wrong.c_str());
    return 1;
  }
  win::CopyFolderTree(sample, folder);
  // Its own application ID: no other instance of the sample takes its runs.
  win::UniqueFile envi(::CreateFileW((folder + L"Config\\EnviParams.cfg").c_str(), GENERIC_WRITE, 0,
                                     nullptr, CREATE_ALWAYS, 0, nullptr));
  const char text[] = R"({"EnviParams": {"AppID": "VelmontStartupBench"}})";
  DWORD written = 0;
  ::WriteFile(envi.get(), text, DWORD(sizeof text - 1), &written, nullptr);
  envi.reset();

  Client client(folder);
  Floor floor(floorProgram);
  const bench::Side clientSide{[&] { client.Prepare(); }, [&] { return client.Run(); },
                               [&] { return client.Check(); }};
  const bench::Side floorSide{[&] { floor.Prepare(); }, [&] { return floor.Run(); },
                              [&] { return floor.Check(); }};
  const bool ok = bench::Report(
      "startup vs floor: ratio", bench::RunAlternating(kPairs, clientSide, floorSide), bench::kTime,
      "<= 1.5",
      "client: main window shown and a document-complete event in its day log; floor: the system "
      "libraries of Velmont.exe and Corvane.dll imported and bound, both windows painted");
  if (ok) client.PrintSteps();
  return ok ? 0 : 1;
}

/*
 * Runs a probe program as a separate process in its own folder and collects what it and the
 * library leave there. The constructor copies in the DLL and the probe, a test adds its input
 * files, and Start hands over settings through environment variables. Run adds a bounded wait to
 * Start, while CloseMessageBoxOf handles a probe that stops at a message box. Answers are complete
 * only once the probe has ended or signalled readiness, and the next start reuses the same file.
 * CorvaneLib instead loads the DLL into the test process itself.
 */
#include "HostFolder.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace shell_test {

using testing_support::ExeDir;

HostFolder::HostFolder(std::wstring folder) : folder_(std::move(folder)) {
  for (const wchar_t* file : {L"Corvane.dll", L"corvane_host_probe.exe"}) {
    EXPECT_TRUE(::CopyFileW((ExeDir() + file).c_str(), (folder_ + file).c_str(), FALSE)) << file;
  }
}

void HostFolder::Write(const std::wstring& name, const std::string& bytes) const {
  EXPECT_TRUE(testing_support::WriteFileBytes(folder_ + name, bytes));
}

// CreateProcessW gets no environment block, so the child inherits the one of the test process. The
// variables are therefore set there for the moment of the start and put back right after it.
// Because this changes the whole process, two starts must not overlap on different threads.
win::UniqueHandle HostFolder::Start(const std::wstring& args, Env env) const {
  env.emplace_back(L"CORVANE_PROBE_OUT", folder_ + L"answers.txt");
  // Only two files are copied into the folder; other DLLs they may need are found beside the test
  // executable.
  env.emplace_back(L"PATH", ExeDir() + L";" + testing_support::EnvVar(L"PATH"));
  std::vector<std::pair<std::wstring, std::wstring>> saved;
  for (const auto& [k, v] : env) {
    saved.emplace_back(k, testing_support::EnvVar(k.c_str()));
    ::SetEnvironmentVariableW(k.c_str(), v.c_str());
  }
  // The quotes keep a folder name with spaces in one piece. The arguments follow exactly as given,
  // so a caller quotes its own.
  std::wstring cmd = L"\"" + folder_ + L"corvane_host_probe.exe\"";
  if (!args.empty()) cmd += L" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, hence the modifiable buffer.
  const BOOL ok = ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   folder_.c_str(), &si, &pi);
  // A variable that was empty or missing before is removed, since the probe treats an empty
  // manifest variable as present.
  for (const auto& [k, v] : saved) {
    ::SetEnvironmentVariableW(k.c_str(), v.empty() ? nullptr : v.c_str());
  }
  if (!ok) return {};
  ::CloseHandle(pi.hThread);
  return win::UniqueHandle(pi.hProcess);
}

std::optional<DWORD> HostFolder::Run(const std::wstring& args, Env env) const {
  win::UniqueHandle process = Start(args, std::move(env));
  if (!process || ::WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0) {
    // A probe that overruns the minute is ended, so it does not live on beside later runs.
    if (process) ::TerminateProcess(process.get(), 1);
    return std::nullopt;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  return code;
}

std::map<std::string, std::string> HostFolder::Answers() const {
  std::map<std::string, std::string> out;
  const std::string text = testing_support::ReadFileBytes(folder_ + L"answers.txt");
  size_t start = 0;
  // Only lines closed by a newline count. Each is split at its first '=', so a value may contain
  // further ones: "a=b=c" gives "b=c" for "a".
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

std::string HostFolder::DayLogs() const {
  std::string all;
  WIN32_FIND_DATAW data;
  win::UniqueFind find(::FindFirstFileW((folder_ + L"Temp\\*.log").c_str(), &data));
  // No log file, or no Temp folder at all, gives an empty string.
  if (!find) return all;
  do {
    all += testing_support::ReadFileBytes(folder_ + L"Temp\\" + data.cFileName);
  } while (::FindNextFileW(find.get(), &data));
  return all;
}

namespace {

struct BoxSearch {
  DWORD pid;
  HWND box = nullptr;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<BoxSearch*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  ::GetClassNameW(hwnd, cls, 64);
  // "#32770" is the window class of system dialogs, message boxes included. Returning FALSE stops
  // the enumeration at the first match.
  if (pid == search->pid && std::wstring(cls) == L"#32770" && ::IsWindowVisible(hwnd)) {
    search->box = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool CloseMessageBoxOf(HANDLE process, std::wstring* title, std::wstring* text) {
  BoxSearch search{::GetProcessId(process)};
  // Polls while waiting on the process: a message box raises no event another process sees.
  for (int i = 0; i < 1200 && !search.box; ++i) {
    // The wait also paces the loop: 1200 rounds of 50 ms make up the minute.
    if (::WaitForSingleObject(process, 50) == WAIT_OBJECT_0) return false;
    ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
  }
  if (!search.box) return false;
  wchar_t buf[512] = {};
  ::GetWindowTextW(search.box, buf, 512);
  *title = buf;
  // Cleared so that a failed read of the text cannot return the title again.
  buf[0] = L'\0';
  ::GetDlgItemTextW(search.box, 0xFFFF, buf, 512);  // the message box's text control
  *text = buf;
  ::PostMessageW(search.box, WM_COMMAND, IDOK, 0);
  // The click on OK is only posted, so the box may still be open on return; a caller waits for the
  // process itself.
  return true;
}

template <typename Fn>
void Resolve(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  EXPECT_NE(fn, nullptr) << name;
}

// A DLL that does not load is recorded as a test failure and leaves the function pointers null.
CorvaneLib::CorvaneLib(const std::wstring& path) : module(::LoadLibraryW(path.c_str())) {
  if (!module) {
    ADD_FAILURE() << "Corvane.dll not loaded";
    return;
  }
  HMODULE m = module.get();
  Resolve(m, "InitWebCore", InitWebCore);
  Resolve(m, "RegContext", RegContext);
  Resolve(m, "UnRegContext", UnRegContext);
  Resolve(m, "GetContext", GetContext);
  Resolve(m, "GetControlParams", GetControlParams);
  Resolve(m, "SetControlParams", SetControlParams);
  Resolve(m, "GetAppContext", GetAppContext);
}

}  // namespace shell_test

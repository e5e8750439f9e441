// A service program for the daemon's tests. Its behaviour comes from the file "<program>.mode"
// beside it (the service manager starts it without our environment):
//   normal     stops at once when asked
//   slowstop   reports "stop pending" for a while, then stops
//   neverstop  reports "stop pending" and never stops
//   noservice  ends at once without talking to the service manager
// Every start and stop is appended to "<program>.journal".
#include <windows.h>

#include <string>

namespace {

// How long "slowstop" stays pending: longer than one status poll, well within any stop limit.
constexpr DWORD kSlowStopMs = 1500;

std::wstring g_program;
std::string g_mode;
SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stop = nullptr;

std::wstring ProgramPath() {
  wchar_t buffer[MAX_PATH * 2] = {};
  ::GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
  return buffer;
}

std::string ReadMode() {
  HANDLE f = ::CreateFileW((g_program + L".mode").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "normal";
  char buffer[64] = {};
  DWORD n = 0;
  ::ReadFile(f, buffer, sizeof buffer - 1, &n, nullptr);
  ::CloseHandle(f);
  std::string mode(buffer, n);
  while (!mode.empty() && (mode.back() == '\n' || mode.back() == '\r' || mode.back() == ' ')) {
    mode.pop_back();
  }
  return mode.empty() ? "normal" : mode;
}

void Journal(const std::string& line) {
  HANDLE f = ::CreateFileW((g_program + L".journal").c_str(), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  const std::string text = line + " pid=" + std::to_string(::GetCurrentProcessId()) + "\r\n";
  DWORD n = 0;
  ::WriteFile(f, text.data(), DWORD(text.size()), &n, nullptr);
  ::CloseHandle(f);
}

void Report(DWORD state, DWORD waitHint = 0) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  status.dwWaitHint = waitHint;
  ::SetServiceStatus(g_status, &status);
}

DWORD WINAPI Handler(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_STOP) {
    Journal("stop requested");
    Report(SERVICE_STOP_PENDING, 5000);
    if (g_mode != "neverstop") ::SetEvent(g_stop);
    return NO_ERROR;
  }
  return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, wchar_t** argv) {
  g_status = ::RegisterServiceCtrlHandlerExW(argv && argv[0] ? argv[0] : L"", Handler, nullptr);
  if (!g_status) return;
  Report(SERVICE_RUNNING);
  Journal("start");
  ::WaitForSingleObject(g_stop, INFINITE);
  if (g_mode == "slowstop") ::Sleep(kSlowStopMs);
  Journal("stopped");
  Report(SERVICE_STOPPED);
}

}  // namespace

int wmain() {
  g_program = ProgramPath();
  g_mode = ReadMode();
  Journal("run " + g_mode);
  if (g_mode == "noservice") return 0;
  g_stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SERVICE_TABLE_ENTRYW table[] = {{const_cast<wchar_t*>(L""), ServiceMain}, {nullptr, nullptr}};
  if (!::StartServiceCtrlDispatcherW(table)) {
    Journal("not started by the service manager");
    return 1;
  }
  return 0;
}

// A service program for the daemon's tests. Its behaviour comes from the file "<name>.mode"
// beside it (the service manager starts it without our environment; "<name>" is the base name
// of the copy):
//   normal     stops at once when asked (also when the file is missing)
//   slowstop   reports "stop pending" for a while, then stops
//   neverstop  reports "stop pending" and never stops
//   noservice  ends at once without talking to the service manager
// Journal lines: "run|<mode>", "start", "stop requested", "stopped".
#include <windows.h>

#include <string>

#include "common/FakeJournal.h"

namespace {

// How long "slowstop" stays pending: longer than one status poll, well within any stop limit.
constexpr DWORD kSlowStopMs = 1500;

std::string gMode;
SERVICE_STATUS_HANDLE gStatus = nullptr;
HANDLE gStop = nullptr;

std::string ReadMode() {
  HANDLE f = ::CreateFileW(fakes::ScriptFile(L".mode").c_str(), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, 0, nullptr);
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

void Report(DWORD state, DWORD waitHint = 0) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  status.dwWaitHint = waitHint;
  ::SetServiceStatus(gStatus, &status);
}

DWORD WINAPI Handler(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_STOP) {
    fakes::Journal({L"stop requested"});
    Report(SERVICE_STOP_PENDING, 5000);
    if (gMode != "neverstop") ::SetEvent(gStop);
    return NO_ERROR;
  }
  return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, wchar_t** argv) {
  gStatus = ::RegisterServiceCtrlHandlerExW(argv && argv[0] ? argv[0] : L"", Handler, nullptr);
  if (!gStatus) return;
  // Journaled before it is reported: a test that sees the service running finds the line.
  fakes::Journal({L"start"});
  Report(SERVICE_RUNNING);
  ::WaitForSingleObject(gStop, INFINITE);
  if (gMode == "slowstop") ::Sleep(kSlowStopMs);
  fakes::Journal({L"stopped"});
  Report(SERVICE_STOPPED);
}

}  // namespace

int wmain() {
  gMode = ReadMode();
  fakes::Journal({L"run", fakes::FromAnsi(gMode.c_str())});
  if (gMode == "noservice") return 0;
  gStop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SERVICE_TABLE_ENTRYW table[] = {{const_cast<wchar_t*>(L""), ServiceMain}, {nullptr, nullptr}};
  if (!::StartServiceCtrlDispatcherW(table)) {
    fakes::Journal({L"not started by the service manager"});
    return 1;
  }
  return 0;
}

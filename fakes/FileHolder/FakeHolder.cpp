// A running program for the daemon's tests: copies of it stand for programs the daemon must
// end (a product's main program, the pre-download program), and it can hold a file open so that
// the file can neither be overwritten nor renamed.
//   fake_holder.exe [--hold <file>] [--ready <event name>]
// The named event is set once the file is held. The program ends by itself after a while, so a
// test that fails never leaves it behind for long. Journal line: "start" or "start|<held file>".
#include <windows.h>

#include <string>

#include "common/FakeJournal.h"

namespace {

// Longest life of a holder: far beyond any test, short enough not to linger.
constexpr DWORD kLifetimeMs = 60000;

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring heldName;
  HANDLE held = INVALID_HANDLE_VALUE;
  const wchar_t* ready = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::wstring option = argv[i];
    if (option == L"--hold") {
      heldName = argv[i + 1];
      held = ::CreateFileW(argv[i + 1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (held == INVALID_HANDLE_VALUE) return 2;
    } else if (option == L"--ready") {
      ready = argv[i + 1];
    }
  }
  if (held != INVALID_HANDLE_VALUE) {
    fakes::Journal({L"start", heldName});
  } else {
    fakes::Journal({L"start"});
  }
  if (ready) {
    if (HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, ready)) {
      ::SetEvent(event);
      ::CloseHandle(event);
    }
  }
  ::Sleep(kLifetimeMs);
  return 0;
}

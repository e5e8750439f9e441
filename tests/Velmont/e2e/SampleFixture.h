#pragma once
// The sample application installed in a folder of the test's own (a copy of <build>/sample-app,
// what scripts/run.sh starts), its program started as a user starts it, and what can be seen of
// it from outside: its windows and the text its pages show.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Win/Handle.h"
#include "support/TestSupport.h"

namespace velmont_e2e {

class SampleInstall {
 public:
  // `enviParams`: the text of "Config\EnviParams.cfg" (it names the application ID, so that
  // runs of several tests are separate instances).
  explicit SampleInstall(const std::string& enviParams);
  const std::wstring& Path() const { return dir_.path(); }
  std::wstring operator/(const std::wstring& name) const { return dir_ / name; }
  void Write(const std::wstring& name, const std::string& bytes) const;
  // Starts Velmont.exe in the folder with the arguments.
  win::UniqueHandle Start(const std::wstring& args = L"") const;
  // What the framework logged in the folder.
  std::string DayLogs() const;

 private:
  testing_support::ScratchDir dir_;
};

// Ends a started program at the end of a test.
struct Running {
  win::UniqueHandle process;
  ~Running() {
    if (process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process.get(), 1);
      ::WaitForSingleObject(process.get(), 10000);
    }
  }
  DWORD Id() const { return ::GetProcessId(process.get()); }
};

// The visible top-level windows of a process.
std::vector<HWND> VisibleWindows(DWORD processId);
// A top-level window of the process with that class (visible or not), or nullptr.
HWND WindowOfClass(DWORD processId, const wchar_t* className);
// The text views of the process's pages (the stand-in engine's browser windows), each with its
// top-level window.
struct PageView {
  HWND topLevel;
  std::wstring text;
};
std::vector<PageView> PageViews(DWORD processId);
// The page view whose text contains `needle`; empty text when none.
PageView FindPage(DWORD processId, const std::wstring& needle);

// Handles this thread's messages until `done()` holds (at most two minutes).
bool WaitUntil(const std::function<bool()>& done);
// Waits for the process to end (at most two minutes); its exit code, or STILL_ACTIVE.
DWORD WaitForExit(HANDLE process);

}  // namespace velmont_e2e

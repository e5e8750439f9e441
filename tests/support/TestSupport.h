#pragma once
// Test helpers for the Windows tests. ctest runs every test case as its own process and several
// at once, so each case works in a scratch folder of its own.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// A fresh folder "<exe folder>\scratch\<suite>.<test>.<pid>\", deleted at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::wstring& path() const { return path_; }  // with a trailing backslash
  std::wstring operator/(const std::wstring& name) const { return path_ + name; }

 private:
  std::wstring path_;
};

// The vtable slot of a virtual member function: the Itanium C++ ABI stores a pointer to one as
// 1 + its byte offset in the vtable. Interfaces shared between modules pin their slots with it.
template <typename Pmf>
int VtableSlot(Pmf pmf) {
  std::uintptr_t raw = 0;
  std::memcpy(&raw, &pmf, sizeof(raw));
  return int((raw - 1) / sizeof(void*));
}

std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::wstring ExePath();
std::wstring ExeDir();  // with a trailing backslash
// The file names of the posix runtime DLLs beside the test programs (the exception-handling
// library is named after the architecture's unwinder).
#ifdef _WIN64
inline constexpr const wchar_t* kUnwinderDll = L"libgcc_s_seh-1.dll";
#else
inline constexpr const wchar_t* kUnwinderDll = L"libgcc_s_dw2-1.dll";
#endif
inline constexpr const wchar_t* kRuntimeDlls[] = {L"libstdc++-6.dll", kUnwinderDll,
                                                  L"libwinpthread-1.dll"};

// Runs test cases of this executable in a child process (use a DISABLED_ prefix for cases that
// only make sense as a child) and returns its exit code; `env` is added to the child's
// environment. nullopt when the process cannot be started or exceeds `timeoutMs` (then it is
// killed), and when the child did not run every test the filter names (a filter that matches
// nothing makes gtest exit 0); the last two also fail the calling test.
struct ChildOptions {
  std::vector<std::pair<std::wstring, std::wstring>> env;
  DWORD timeoutMs = 60000;
  // When set, the child runs a copy of this executable placed in that folder (so code that
  // works beside its own module, such as the day log, works in a folder of the test's own);
  // the original folder is put on PATH for the runtime DLLs.
  std::wstring exeCopyDir;
  // Further arguments after the test filter, as the child's command line holds them.
  std::wstring arguments;
};
std::optional<DWORD> RunTestInChild(const std::string& gtestFilter,
                                    const ChildOptions& options = {});
// Starts it without waiting; the caller owns the process handle and ends with WaitForChild (or
// checks ChildRanTests once the child has ended).
HANDLE StartTestInChild(const std::string& gtestFilter, const ChildOptions& options = {});
// Waits for a child of StartTestInChild; its exit code, as RunTestInChild answers.
std::optional<DWORD> WaitForChild(HANDLE process, const std::string& gtestFilter,
                                  DWORD timeoutMs = 60000);
// Whether the ended child started every test the filter names (any test for a pattern); a
// failure of the calling test otherwise. Reads the child's report once.
bool ChildRanTests(HANDLE process, const std::string& gtestFilter);
// An environment variable of this process ("" when unset).
std::wstring EnvVar(const wchar_t* name);

// The folder of the test doubles of outside modules and programs ("<build>\bin\fakes\").
std::wstring FakesDir();
// Copies a double from FakesDir() to `dest` (a full path: the double may take another name).
bool CopyFake(const std::wstring& fakeFile, const std::wstring& dest);
// The lines a double wrote to its journal "<folder><baseName>.journal.txt" (UTF-8, one call
// each, fields joined by "|"); empty when it wrote none.
std::vector<std::string> JournalLines(const std::wstring& folder, const std::wstring& baseName);

// Makes the calls `names` (one a line) of the double whose module file lies in `folder` under
// `baseName` fault: writes "<folder><baseName>.faults.txt" (fakes/common/Fault.h); "" ends it.
bool ScriptFaults(const std::wstring& folder, const std::wstring& baseName,
                  const std::string& names);
// What the guard of outside calls logs and answers for a double's fault (a write to address 0)
// in `where` ("<module>.<call>").
std::string FaultText(const std::string& where);

// Keeps the lines of this module's boundary log (Win/BoundaryGuard.h) while it lives, in place
// of the day log. One at a time.
class BoundaryLines {
 public:
  BoundaryLines();
  ~BoundaryLines();
  BoundaryLines(const BoundaryLines&) = delete;
  BoundaryLines& operator=(const BoundaryLines&) = delete;
  std::vector<std::string> Lines() const;
};

// The class name of a window ("" for none).
std::wstring ClassNameOf(HWND window);
// The first window of class `className` among the descendants of `parent`; nullptr when none.
HWND FindDescendantOfClass(HWND parent, const std::wstring& className);

// How long a test waits for a state of the shared desktop (a window becoming the foreground one,
// a window order settling): generous, since another program's window may take the front for a
// moment and a loaded machine delays Wine's window manager; a state that never comes only makes a
// failing test slower.
inline constexpr DWORD kDesktopWaitMs = 20000;

// A named mutex held for the object's life, so that test processes which share one machine-wide
// resource (a class registered under HKEY_CLASSES_ROOT, say) take turns with it even when ctest
// runs them at the same time. A lock its holder left by ending is taken over.
class MachineLock {
 public:
  explicit MachineLock(const std::wstring& name);
  ~MachineLock();
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

// A removable drive for the test: a drive letter that Wine's mount manager maps to `folder` as
// a removable disk, removed again at the end. The letter is the first free one from R: on; the
// tests that use it share the machine's drive letters, so they run one at a time (ctest
// RESOURCE_LOCK "removable-drive").
class RemovableDrive {
 public:
  explicit RemovableDrive(const std::wstring& folder);
  ~RemovableDrive();
  RemovableDrive(const RemovableDrive&) = delete;
  RemovableDrive& operator=(const RemovableDrive&) = delete;
  bool made() const { return letter_ != 0; }
  std::wstring Root() const { return std::wstring(1, letter_) + L":\\"; }

 private:
  bool Define(wchar_t letter, const std::string& unixPath);
  wchar_t letter_ = 0;
};

// A Unix symbolic link to a folder, which Wine shows as a folder reparse point. Wine can neither
// make nor remove such links through the Win32 API (CreateSymbolicLinkW reports success and makes
// nothing), so a Unix shell does it; removed again at the end.
class UnixFolderLink {
 public:
  UnixFolderLink(const std::wstring& link, const std::wstring& target);
  ~UnixFolderLink();
  UnixFolderLink(const UnixFolderLink&) = delete;
  UnixFolderLink& operator=(const UnixFolderLink&) = delete;
  bool made() const { return made_; }

 private:
  bool RunShell(const std::wstring& script);
  std::wstring link_;
  std::wstring marker_;
  bool made_ = false;
};

}  // namespace testing_support

/*
 * Gives tests their surroundings: scratch folders, file helpers, child processes running chosen
 * tests, and links and drives made through Wine. Several classes set something up in the
 * constructor and undo it in the destructor. For a child test this program starts itself again and
 * names a report folder in an environment variable; the child's reporter writes down each test it
 * starts, and the parent reads that report once the child has ended. WaitForChild hands on an exit
 * code only if the report bears out the filter.
 */
#include "TestSupport.h"

#include <winioctl.h>

#include <cstring>
#include <cwctype>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "Text/PathText.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/BoundaryGuard.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"

namespace testing_support {
namespace {

// The folder must end in a backslash, because names are appended to it directly. Results are not
// checked: what cannot be deleted stays behind, and a folder that does not exist gives no find
// handle and skips the loop.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  win::UniqueFind find(::FindFirstFileW((folder + L"*").c_str(), &data));
  if (find) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      // A read-only file cannot be deleted, so the attributes are reset before anything is
      // removed.
      const std::wstring path = folder + name;
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      // A folder that is a reparse point, such as a link, is removed itself but not entered; going
      // in would delete the files of its target.
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTree(path + L"\\");
        ::RemoveDirectoryW(path.c_str());
      } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        ::RemoveDirectoryW(path.c_str());
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(find.get(), &data));
  }
  ::RemoveDirectoryW(folder.c_str());
}

// A child started by StartTestInChild reports every test case it starts, one full name a line,
// in "<folder named by the parent>\<its process id>.ran", written before the test body runs, so
// the report survives a child that ends itself (ExitProcess, TerminateProcess). The parent then
// knows that the exit code came from the test it asked for, not from a filter that matched
// nothing (gtest exits 0 then).
constexpr wchar_t kReportFolderVar[] = L"CORVANE_CHILD_REPORT_DIR";

// Lies beside the parent's program. The child gets the folder by the variable instead of working
// it out, since a child run from a copy elsewhere would arrive at another one.
std::wstring ReportFolder() { return ExeDir() + L"scratch\\child-reports\\"; }

std::wstring ReportFile(const std::wstring& folder, DWORD pid) {
  return folder + std::to_wstring(pid) + L".ran";
}

class ChildReporter final : public ::testing::EmptyTestEventListener {
 public:
  explicit ChildReporter(std::wstring file) : file_(std::move(file)) {}
  void OnTestStart(const ::testing::TestInfo& info) override {
    const std::string line = std::string(info.test_suite_name()) + "." + info.name() + "\n";
    // The file is opened, appended to and closed for each test, so nothing is left in a buffer of
    // this process when the test body ends it. If opening fails, the test still runs and the
    // parent misses its name.
    win::UniqueFile f(::CreateFileW(file_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, 0, nullptr));
    DWORD n = 0;
    if (f) ::WriteFile(f.get(), line.data(), DWORD(line.size()), &n, nullptr);
  }

 private:
  std::wstring file_;
};

// In a child (the parent set the variable) the reporter listens from the start; gtest owns it.
// A crashing child ends at once with its exception code instead of waiting in the system's
// debugger (which would hold the test run until its time-out).
[[maybe_unused]] const bool gReporterInstalled = [] {
  // This runs while static objects are initialised, before main can start a test. The flag only
  // gives the initialiser something to set. Without the variable, as in an ordinary run, neither
  // the error mode nor the listeners change.
  const std::wstring folder = EnvVar(kReportFolderVar);
  if (folder.empty()) return false;
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  ::testing::UnitTest::GetInstance()->listeners().Append(
      std::make_unique<ChildReporter>(ReportFile(folder, ::GetCurrentProcessId())).release());
  return true;
}();

// Empty pieces are dropped and a last piece without a separator is kept: "a::b" split at ':' gives
// "a" and "b".
std::vector<std::string> SplitLines(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::wstring ExePath() { return win::ModulePath(nullptr); }
std::wstring ExeDir() { return text::FolderOf(ExePath()); }

std::wstring ClassNameOf(HWND window) {
  wchar_t name[256] = {};
  // A failed call, for instance on a window that is already gone, gives an empty name.
  return ::GetClassNameW(window, name, 256) > 0 ? name : L"";
}

namespace {

// The name is held by reference, so the string has to outlive the search.
struct ClassSearch {
  const std::wstring& className;
  HWND found = nullptr;
};

// Returning FALSE ends the enumeration, so the first match is the one kept.
BOOL CALLBACK MatchClass(HWND window, LPARAM lp) {
  auto* search = reinterpret_cast<ClassSearch*>(lp);
  if (ClassNameOf(window) != search->className) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

// EnumChildWindows goes down into nested child windows by itself, so no recursion is needed here.
// The result is null when no class name matches exactly.
HWND FindDescendantOfClass(HWND parent, const std::wstring& className) {
  ClassSearch search{className};
  ::EnumChildWindows(parent, &MatchClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

ScratchDir::ScratchDir() {
  // Outside a running test gtest has no test info, and the folder is named "test" instead.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  // Parameterised tests have slashes in their names: "Sizes/Aes.Works/0" becomes
  // "Sizes_Aes.Works_0", one folder instead of three levels.
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':') c = '_';
  }
  // The process id keeps apart two processes that run the same test at once, such as a parent and
  // its child.
  path_ = ExeDir() + L"scratch\\" + win::Utf8ToWide(name) + L"." +
          std::to_wstring(::GetCurrentProcessId()) + L"\\";
  // An earlier process with the same id may have left files here, so the test starts by clearing
  // them.
  RemoveTree(path_);
  win::CreateFolderTree(path_);
}

ScratchDir::~ScratchDir() { RemoveTree(path_); }

// The result is empty both for an empty file and for one that cannot be opened. The wide sharing
// flags let it read a file that another handle still has open for writing.
std::string ReadFileBytes(const std::wstring& path) {
  win::UniqueFile f(::CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  if (!f) return {};
  std::string out;
  char buf[65536];
  DWORD n = 0;
  while (::ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  return out;
}

// Replaces an existing file and shares it with nobody while writing. True means that every byte
// was written.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  win::UniqueFile f(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!f) return false;
  DWORD n = 0;
  return ::WriteFile(f.get(), bytes.data(), DWORD(bytes.size()), &n, nullptr) && n == bytes.size();
}

std::wstring FakesDir() { return ExeDir() + L"fakes\\"; }

// An existing file at the destination is overwritten.
bool CopyFake(const std::wstring& fakeFile, const std::wstring& dest) {
  return ::CopyFileW((FakesDir() + fakeFile).c_str(), dest.c_str(), FALSE) != FALSE;
}

std::vector<std::string> JournalLines(const std::wstring& folder, const std::wstring& baseName) {
  const std::string text = ReadFileBytes(folder + baseName + L".journal.txt");
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only lines ended by a newline count, so a last line still being written is left out:
  // "a\r\nb\nc" gives "a" and "b". Empty lines are kept, unlike in SplitLines.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

bool ScriptFaults(const std::wstring& folder, const std::wstring& baseName,
                  const std::string& names) {
  return WriteFileBytes(folder + baseName + L".faults.txt", names);
}

// The address is zero at the full width of a pointer: 8 digits in a 32-bit build, 16 in a 64-bit
// one.
std::string FaultText(const std::string& where) {
  return "Access violation in " + where + ": write of address " +
         std::string(sizeof(void*) * 2, '0');
}

namespace {
// The lines are kept for the whole program, not in each BoundaryLines object, so two such objects
// must not overlap: the second would clear the lines of the first, and the end of either takes the
// sink away.
std::mutex gBoundaryLock;
std::vector<std::string> gBoundaryLines;  // under gBoundaryLock
void KeepBoundaryLine(const std::string& line) {
  std::lock_guard guard(gBoundaryLock);
  gBoundaryLines.push_back(line);
}
}  // namespace

BoundaryLines::BoundaryLines() {
  {
    // Clearing comes before the sink is set, so a line reported right after that is not lost.
    std::lock_guard guard(gBoundaryLock);
    gBoundaryLines.clear();
  }
  win::SetBoundaryLogSink(&KeepBoundaryLine);
}

BoundaryLines::~BoundaryLines() { win::SetBoundaryLogSink(nullptr); }

// Returns a copy made under the lock, so the caller can go through it while further lines arrive.
std::vector<std::string> BoundaryLines::Lines() const {
  std::lock_guard guard(gBoundaryLock);
  return gBoundaryLines;
}

std::wstring EnvVar(const wchar_t* name) {
  wchar_t buf[4096];
  const DWORD n = ::GetEnvironmentVariableW(name, buf, 4096);
  // An unset variable, an empty one and one of more than 4095 characters all give an empty string;
  // for the last, the call returns the size it needs, which is at least 4096.
  return n && n < 4096 ? std::wstring(buf, n) : std::wstring();
}

// Returns a process handle that the caller has to close, or null when the copy or the start
// failed. The child inherits this process's environment, so the variables are changed here, the
// child is created, and the old values are put back. Other threads that use the environment
// meanwhile would see the changed values.
HANDLE StartTestInChild(const std::string& gtestFilter, const ChildOptions& options) {
  std::wstring exe = ExePath();
  auto env = options.env;
  if (!options.exeCopyDir.empty()) {
    const std::wstring copy = options.exeCopyDir + exe.substr(exe.find_last_of(L'\\') + 1);
    // Children started from one folder share one copy (a running copy cannot be overwritten).
    if (!::CopyFileW(exe.c_str(), copy.c_str(), TRUE) && ::GetLastError() != ERROR_FILE_EXISTS) {
      return nullptr;
    }
    exe = copy;
    // The copy lies in another folder, away from any DLLs beside the original program; the search
    // path leads the loader back to them.
    env.emplace_back(L"PATH", ExeDir() + L";" + EnvVar(L"PATH"));
  }
  // Tests meant only for a child can carry gtest's DISABLED_ prefix, which keeps them out of
  // ordinary runs; the first flag lets the child run them all the same.
  std::wstring cmd = L"\"" + exe + L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                     win::Utf8ToWide(gtestFilter);
  if (!options.arguments.empty()) cmd += L" " + options.arguments;
  std::vector<std::pair<std::wstring, std::wstring>> saved;
  for (const auto& [k, v] : env) {
    saved.emplace_back(k, EnvVar(k.c_str()));
    ::SetEnvironmentVariableW(k.c_str(), v.c_str());
  }
  win::CreateFolderTree(ReportFolder());
  saved.emplace_back(kReportFolderVar, EnvVar(kReportFolderVar));
  ::SetEnvironmentVariableW(kReportFolderVar, ReportFolder().c_str());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Suspended until a report left by an earlier process of the same id is gone.
  const BOOL ok = ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                   nullptr, nullptr, &si, &pi);
  // This comes before the check of `ok`, so a failed start restores the environment too. An empty
  // saved value is taken as "was not set", and null removes the variable again.
  for (const auto& [k, v] : saved) {
    ::SetEnvironmentVariableW(k.c_str(), v.empty() ? nullptr : v.c_str());
  }
  if (!ok) return nullptr;
  ::DeleteFileW(ReportFile(ReportFolder(), pi.dwProcessId).c_str());
  ::ResumeThread(pi.hThread);
  ::CloseHandle(pi.hThread);
  return pi.hProcess;
}

// The handle must still be open, as the process id that names the report comes from it. Reading
// also deletes the report, so a second call for the same child gives an empty list.
std::vector<std::string> TestsRunByChild(HANDLE process) {
  const std::wstring file = ReportFile(ReportFolder(), ::GetProcessId(process));
  const std::vector<std::string> ran = SplitLines(ReadFileBytes(file), '\n');
  ::DeleteFileW(file.c_str());
  return ran;
}

// An empty report fails whatever the filter says. With "A.b:C.*" the report must hold "A.b" by its
// full name, while any test at all satisfies "C.*".
bool ChildRanTests(HANDLE process, const std::string& gtestFilter) {
  const std::vector<std::string> ran = TestsRunByChild(process);
  bool ok = !ran.empty();
  for (const std::string& name : SplitLines(gtestFilter, ':')) {
    if (name.find_first_of("*?-") != std::string::npos) continue;  // a pattern: any test will do
    if (std::find(ran.begin(), ran.end(), name) == ran.end()) ok = false;
  }
  if (!ok) {
    std::string list;
    for (const std::string& name : ran) list += " " + name;
    ADD_FAILURE() << "the child did not run " << gtestFilter
                  << " (it ran:" << (list.empty() ? " nothing" : list) << ")";
  }
  return ok;
}

std::optional<DWORD> WaitForChild(HANDLE process, const std::string& gtestFilter, DWORD timeoutMs) {
  // A null handle, as StartTestInChild returns on failure, gives no value and adds no test failure
  // here.
  if (!process) return std::nullopt;
  // After ending a late child this waits again, because termination is not immediate and the child
  // could still hold its report open when it is to be deleted.
  if (::WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, 5000);
    TestsRunByChild(process);  // the report is not needed
    ADD_FAILURE() << "the child running " << gtestFilter << " did not end in time";
    return std::nullopt;
  }
  DWORD code = 0;
  if (!::GetExitCodeProcess(process, &code)) return std::nullopt;
  if (!ChildRanTests(process, gtestFilter)) return std::nullopt;
  return code;
}

std::optional<DWORD> RunTestInChild(const std::string& gtestFilter, const ChildOptions& options) {
  // The handle stays open until WaitForChild has returned, since the report is looked up through
  // it.
  win::UniqueHandle process(StartTestInChild(gtestFilter, options));
  return WaitForChild(process.get(), gtestFilter, options.timeoutMs);
}

namespace {

// The Unix path of a Windows path, quoted for the shell.
std::wstring UnixPath(const std::wstring& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  // Wine's kernel32 exports this function and Windows' own does not, so it is looked up at run
  // time. Without it the result is a pair of empty quotes. The name it returns comes from the
  // process heap and has to be freed there.
  static const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = unixName ? unixName(path.c_str()) : nullptr;
  const std::wstring quoted = L"'" + win::AnsiToWide(name ? name : "") + L"'";
  ::HeapFree(::GetProcessHeap(), 0, name);
  return quoted;
}

}  // namespace

UnixFolderLink::UnixFolderLink(const std::wstring& link, const std::wstring& target)
    : link_(link), marker_(link + L".done") {
  // With -f and -n an existing link is replaced itself; without -n, ln would follow a link to a
  // folder and put the new one inside it.
  made_ = RunShell(L"ln -sfn " + UnixPath(target) + L" " + UnixPath(link));
}

UnixFolderLink::~UnixFolderLink() { RunShell(L"rm -f " + UnixPath(link_)); }

// True when the script succeeded and the shell finished within five seconds. Wine gives no
// waitable handle for a Unix program: the shell's last step writes a marker file, polled for.
bool UnixFolderLink::RunShell(const std::wstring& script) {
  ::DeleteFileW(marker_.c_str());
  std::wstring command = L"/bin/sh -c \"" + script + L" && echo ok > " + UnixPath(marker_) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(L"/bin/sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi)) {
    return false;
  }
  win::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  // Any old marker was deleted before the start, so one found now comes from this script. A
  // failing script writes none because of the "&&", and the loop then runs its full 500 rounds.
  for (int i = 0; i < 500 && !win::FileExists(marker_); ++i) ::Sleep(10);
  // The marker can be deleted only if it is there, so this call both cleans up and gives the
  // result.
  return ::DeleteFileW(marker_.c_str()) != FALSE;
}

namespace {

// Wine's mount manager: defines (or, with type DRIVE_NO_ROOT_DIR, removes) a drive letter
// mapped to a Unix folder. The record is Wine's; the mount point follows it as a Unix path.
struct MountManagerUnixDrive {
  ULONG size;
  ULONG type;
  ULONG fsType;
  DWORD serial;
  ULONGLONG unixDevice;
  WCHAR letter;
  // Offsets count bytes from the start of the record. Define sets only this one, and only when
  // there is a path; the others stay 0.
  USHORT mountPointOffset;
  USHORT deviceOffset;
  USHORT labelOffset;
};
constexpr DWORD kDefineUnixDrive =
    CTL_CODE(0x6D /* 'm' */, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
constexpr ULONG kUnknownFileSystem = 1;

// Unlike UnixPath this adds no quotes, since the text goes into a record and not to a shell. It is
// empty when Wine's function is absent or gives no path.
std::string UnixPathOf(const std::wstring& windowsPath) {
  using Fn = char*(__cdecl*)(LPCWSTR);
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* unixPath = fn ? fn(windowsPath.c_str()) : nullptr;
  if (!unixPath) return {};
  std::string out = unixPath;
  ::HeapFree(::GetProcessHeap(), 0, unixPath);
  return out;
}

}  // namespace

// A path maps the letter to that folder, and an empty path removes the letter.
bool RemovableDrive::Define(wchar_t letter, const std::string& unixPath) {
  // Room for the header, the path and its closing zero: a path of 10 characters takes the header
  // size plus 11 bytes.
  std::vector<char> record(sizeof(MountManagerUnixDrive) + unixPath.size() + 1, '\0');
  MountManagerUnixDrive head{};
  head.size = ULONG(record.size());
  head.type = unixPath.empty() ? DRIVE_NO_ROOT_DIR : DRIVE_REMOVABLE;
  head.fsType = kUnknownFileSystem;
  head.letter = wchar_t(towlower(letter));
  if (!unixPath.empty()) {
    head.mountPointOffset = USHORT(sizeof head);
    std::memcpy(record.data() + sizeof head, unixPath.c_str(), unixPath.size() + 1);
  }
  // The header is built as an object of its own and copied to the front of the byte buffer, with
  // the path already in place behind it.
  std::memcpy(record.data(), &head, sizeof head);
  win::UniqueFile manager(::CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
  DWORD returned = 0;
  return manager && ::DeviceIoControl(manager.get(), kDefineUnixDrive, record.data(),
                                      DWORD(record.size()), nullptr, 0, &returned, nullptr);
}

MachineLock::MachineLock(const std::wstring& name) {
  mutex_ = ::CreateMutexW(nullptr, FALSE, (L"CorvaneTestLock." + name).c_str());
  if (!mutex_) {
    ADD_FAILURE() << "the machine lock " << text::WideToUtf8(name) << " could not be made";
    return;
  }
  const DWORD waited = ::WaitForSingleObject(mutex_, INFINITE);
  // An abandoned mutex is one whose owning thread ended without releasing it. The wait still
  // passes ownership to this thread, so it counts as held and must be released.
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

MachineLock::~MachineLock() {
  // Windows lets only the owning thread release a mutex, so the object has to end on the thread
  // that made it.
  if (held_) ::ReleaseMutex(mutex_);
  if (mutex_) ::CloseHandle(mutex_);
}

RemovableDrive::RemovableDrive(const std::wstring& folder) {
  const std::string unixPath = UnixPathOf(folder);
  if (unixPath.empty()) return;
  const DWORD used = ::GetLogicalDrives();
  for (wchar_t letter = L'R'; letter <= L'Y'; ++letter) {
    // Bit 0 stands for A, so R is bit 17. Only the first free letter from R to Y is tried; if
    // defining it fails, the search ends without a drive.
    if (used & (1u << (letter - L'A'))) continue;
    if (Define(letter, unixPath)) letter_ = letter;
    return;
  }
}

RemovableDrive::~RemovableDrive() {
  // Only a letter that this object defined is removed, so drives that were there before stay.
  if (letter_) Define(letter_, "");
}

}  // namespace testing_support

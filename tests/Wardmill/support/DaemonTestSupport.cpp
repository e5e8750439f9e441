#include "DaemonTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/Sha1.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FolderEntries.h"
#include "Win/Handle.h"
#include "util/DaemonLog.h"
#include "util/FileTree.h"

namespace wardmill_test {

Sandbox::Sandbox() {
  // The drive has no trailing backslash, while the Windows and system folders end with one; paths
  // are joined on that basis.
  folders.systemDrive = scratch_.path() + L"drive";
  folders.windowsFolder = folders.systemDrive + L"\\Windows\\";
  folders.windowsDrive = folders.systemDrive;
  folders.systemFolder = folders.windowsFolder + L"system32\\";
  folders.programPath = scratch_.path() + L"prog\\Wardmill.exe";
  folders.importantName = L"Tamberk重要升级文件";
  win::CreateFolderTree(folders.systemFolder);
  win::CreateFolderTree(folders.ProgramFolder());
  // The callback holds a pointer to this object, so a sandbox must not be moved or copied while it
  // captures.
  wardmill::CaptureDaemonLogs(
      [this](bool trace, const std::wstring& line) { (trace ? traces : lines).push_back(line); });
}

// Ends the capture before the line lists go, or the next log line would be written into a
// destroyed object.
Sandbox::~Sandbox() { wardmill::CaptureDaemonLogs(nullptr); }

bool Sandbox::Logged(std::wstring_view part) const {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::wstring& l) { return l.find(part) != std::wstring::npos; });
}

std::wstring Sandbox::AllLines() const {
  std::wstring all;
  for (const auto& l : lines) all += l + L"\n";
  return all;
}

// The ASSERT leaves only this function. The calling test is marked as failed but goes on with its
// next line.
void PutFile(const std::wstring& path, const std::string& bytes) {
  win::CreateFolderTree(path.substr(0, path.find_last_of(L'\\')));
  ASSERT_TRUE(testing_support::WriteFileBytes(path, bytes)) << text::WideToUtf8(path);
}

std::string GetFile(const std::wstring& path) { return testing_support::ReadFileBytes(path); }

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Ansi(const std::wstring& text) { return win::WideToAnsi(text); }

// Size and hash in one text: three bytes give "3:" followed by 40 hex digits. A difference in a
// snapshot thus shows at once whether the length changed.
std::string Fingerprint(const std::string& bytes) {
  return std::to_string(bytes.size()) + ":" + crypto::SHA1DigestToHex(crypto::SHA1String(bytes));
}

namespace {

constexpr char kFolderEntry[] = "folder";

std::wstring Upper(std::wstring text) {
  ::CharUpperBuffW(text.data(), DWORD(text.size()));
  return text;
}

// Calls itself for each subfolder, with relative growing and base fixed. Folders get a key with a
// trailing backslash, which keeps them apart from files. Links to folders are not entered, so the
// walk stays inside base and cannot run in a circle.
void AddEntries(const std::wstring& base, const std::wstring& relative, Snapshot& snapshot) {
  win::ForEachEntry(base + relative, [&](const WIN32_FIND_DATAW& data) {
    const std::wstring path = relative + data.cFileName;
    if (win::IsFolderEntry(data) && !win::IsLinkEntry(data)) {
      snapshot[Upper(path + L"\\")] = kFolderEntry;
      AddEntries(base, path + L"\\", snapshot);
    } else {
      snapshot[Upper(path)] = Fingerprint(GetFile(base + path));
    }
  });
}

}  // namespace

Snapshot TakeSnapshot(const std::wstring& folder) {
  Snapshot snapshot;
  AddEntries(wardmill::WithTrailingBackslash(folder), L"", snapshot);
  return snapshot;
}

// Builds the snapshot that unpacking these files into an empty folder should give, with the same
// keys as TakeSnapshot. Since the list names only files, their folders are derived from each
// backslash: plug\x.dll yields PLUG\X.DLL and PLUG\.
Snapshot SnapshotOf(const PackageFiles& files) {
  Snapshot snapshot;
  for (const auto& [relative, bytes] : files) {
    snapshot[Upper(relative)] = Fingerprint(bytes);
    for (size_t slash = relative.find(L'\\'); slash != std::wstring::npos;
         slash = relative.find(L'\\', slash + 1)) {
      snapshot[Upper(relative.substr(0, slash + 1))] = kFolderEntry;
    }
  }
  return snapshot;
}

// Also writes a real file at the archive path, so code that looks for the archive on disk finds
// one. The path is the key as it is spelled; Extract with other case does not find it.
void FakeExtractor::Register(const std::wstring& archive, PackageFiles files, bool refused) {
  PutFile(archive, "package stand-in");
  packages_[archive] = {std::move(files), refused};
}

bool FakeExtractor::Extract(const std::wstring& archive, const std::wstring& folder,
                            const std::wstring&, std::wstring& error) {
  // Noted before the check, so refused and unknown archives are in the list too.
  extracted.push_back(archive);
  const auto it = packages_.find(archive);
  if (it == packages_.end() || it->second.second) {
    error = L"refused";
    return false;
  }
  for (const auto& [relative, bytes] : it->second.first) {
    PutFile(wardmill::WithTrailingBackslash(folder) + relative, bytes);
  }
  return true;
}

int FakeRepository::QueryAppRepo(const std::wstring& pid, std::wstring& version,
                                 std::wstring& appPath, std::wstring& funcParams) {
  // Runs before the lookup, so the hook can still change the records that this query sees.
  if (onQuery) onQuery();
  const auto it = records.find(pid);
  // An unknown pid gives 1 and leaves the three output strings as they were.
  if (it == records.end()) return 1;
  version = it->second.version;
  appPath = it->second.path;
  funcParams = it->second.params;
  return 0;
}

int FakeRepository::InstallAppToRepo(const std::wstring& pid, const std::wstring& version,
                                     const std::wstring& appPath, std::wstring& funcParams) {
  if (onInstall) onInstall();
  installs.push_back(pid);
  records[pid] = {version, appPath, funcParams};
  return 0;
}

// Every overridden operation passes through here before it touches the disk. Steps count from 1,
// so failAt = {3} fails the third one. A failed step changes nothing on disk and sets access
// denied as the last error for the caller to log. Failures of the real operation are not added to
// failed.
bool StepFailingFileOps::Step(const wchar_t* what, const std::wstring& path) {
  ++steps;
  log.push_back(std::to_wstring(steps) + L" " + what + L" " + path);
  if (std::find(failAt.begin(), failAt.end(), steps) == failAt.end() &&
      !(failIf && failIf(what, path))) {
    return true;
  }
  failed.push_back(steps);
  ::SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

bool StepFailingFileOps::CreateFolder(const std::wstring& folder) {
  return Step(L"CreateFolder", folder) && FileOps::CreateFolder(folder);
}
// Logged with the destination, while Move below is logged with its source; a failIf condition has
// to compare with the matching one.
bool StepFailingFileOps::Copy(const std::wstring& from, const std::wstring& to) {
  return Step(L"Copy", to) && FileOps::Copy(from, to);
}
bool StepFailingFileOps::Move(const std::wstring& from, const std::wstring& to) {
  return Step(L"Move", from) && FileOps::Move(from, to);
}
bool StepFailingFileOps::Delete(const std::wstring& file) {
  return Step(L"Delete", file) && FileOps::Delete(file);
}
bool StepFailingFileOps::RemoveFolder(const std::wstring& folder) {
  return Step(L"RemoveFolder", folder) && FileOps::RemoveFolder(folder);
}
bool StepFailingFileOps::Flush(const std::wstring& file) {
  return Step(L"Flush", file) && FileOps::Flush(file);
}
bool StepFailingFileOps::SetNormal(const std::wstring& path) {
  return Step(L"SetNormal", path) && FileOps::SetNormal(path);
}
bool StepFailingFileOps::WriteWhole(const std::wstring& path, std::string_view bytes) {
  return Step(L"WriteWhole", path) && FileOps::WriteWhole(path, bytes);
}
// There is no result to return, so a failing step shows only in that the tree is still there.
void StepFailingFileOps::DeleteTree(const std::wstring& folder) {
  if (Step(L"DeleteTree", folder)) FileOps::DeleteTree(folder);
}

std::wstring BinDir() { return testing_support::ExeDir(); }

void PlaceFake(const std::wstring& fakeName, const std::wstring& target) {
  win::CreateFolderTree(target.substr(0, target.find_last_of(L'\\')));
  ASSERT_TRUE(testing_support::CopyFake(fakeName, target)) << text::WideToUtf8(target);
}

Holder::Holder(const std::wstring& program, const std::wstring& holdFile) {
  static int counter = 0;
  // Process id and counter together keep the name unique among holders of this process and of test
  // programs running at the same time.
  const std::wstring event = L"wardmill-holder-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                             std::to_wstring(++counter);
  // Made before the process starts, so the holder finds the event; with manual reset it stays
  // signalled even if the wait begins later.
  win::UniqueHandle ready(::CreateEventW(nullptr, TRUE, FALSE, event.c_str()));
  std::wstring command = L"\"" + program + L"\" --ready " + event;
  if (!holdFile.empty()) command += L" --hold \"" + holdFile + L"\"";
  // No standard handles: a holder must not keep the test's output pipe open.
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                        nullptr, nullptr, &si, &pi)) {
    return;
  }
  ::CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  // Waiting for the process as well ends the wait at once when the program exits early, instead of
  // after the full 10 seconds. Only the event, at index 0, counts as ready.
  HANDLE both[] = {ready.get(), pi.hProcess};
  if (::WaitForMultipleObjects(2, both, FALSE, 10000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process_, 3);
    ::CloseHandle(process_);
    // A null process marks the holder as not running and keeps the destructor from closing the
    // handle a second time.
    process_ = nullptr;
  }
}

// Ending a process is not immediate, and its program file stays locked until it is gone. The
// bounded wait lets the sandbox delete the file afterwards.
Holder::~Holder() {
  if (!process_) return;
  ::TerminateProcess(process_, 0);
  ::WaitForSingleObject(process_, 5000);
  ::CloseHandle(process_);
}

// No value means that the process was still running after ms or the wait failed, which keeps this
// apart from an exit code of 0. The handle stays with the caller.
std::optional<DWORD> WaitExit(HANDLE process, DWORD ms) {
  if (::WaitForSingleObject(process, ms) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  return code;
}

}  // namespace wardmill_test

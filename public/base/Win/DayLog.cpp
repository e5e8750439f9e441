#include "Win/DayLog.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

#include "Text/PathText.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"
#include "Win/SharedWordLock.h"

namespace {

std::atomic<bool> g_purgePending{true};

constexpr ULONGLONG kTicksPerDay = 24ULL * 3600ULL * 10000000ULL;

std::wstring FormatDate(const SYSTEMTIME& t) {
  wchar_t buf[16];
  swprintf(buf, 16, L"%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
  return buf;
}

// The local date `days` days before `now`.
std::wstring DateDaysBefore(const SYSTEMTIME& now, unsigned days) {
  FILETIME ft;
  ::SystemTimeToFileTime(&now, &ft);
  ULARGE_INTEGER v;
  v.LowPart = ft.dwLowDateTime;
  v.HighPart = ft.dwHighDateTime;
  v.QuadPart -= days * kTicksPerDay;
  ft.dwLowDateTime = v.LowPart;
  ft.dwHighDateTime = v.HighPart;
  SYSTEMTIME then;
  ::FileTimeToSystemTime(&ft, &then);
  return FormatDate(then);
}

void PurgeOldFiles(std::wstring_view tag, const SYSTEMTIME& now) {
  for (unsigned i = 7; i <= 14; ++i) {
    ::DeleteFileW(DayLogFile(tag, DateDaysBefore(now, i)).c_str());
  }
}

// How many log files' entries are kept (a process writes a few files a day).
constexpr size_t kKeptFiles = 8;
// How long a writer waits for another to finish its line before it writes unlocked.
constexpr DWORD kLockWaitMs = 5000;

// One log file: the lock its writers take in every thread and process and, for the day log,
// its handle kept open between lines. Append-only access alone is atomic on Windows, but not
// where the end of file is looked up before the write (Wine, some network redirectors): there
// two writers can land on the same offset and one line is lost, so every write is locked.
struct LogFile {
  explicit LogFile(std::wstring p, const wchar_t* lockName) : path(std::move(p)), lock(lockName) {}
  const std::wstring path;
  std::mutex threads;  // serialises this process's writers (the shared lock records processes)
  win::SharedWordLock lock;
  win::UniqueFile kept;  // guarded by `threads`
};

std::mutex g_filesMutex;
std::deque<std::shared_ptr<LogFile>> g_files;  // guarded by g_filesMutex

// The folder and tag part of a day-log path (everything before its date).
std::wstring_view DaylessPart(std::wstring_view path) {
  const size_t bracket = path.rfind(L'[');
  return bracket == std::wstring_view::npos ? path : path.substr(0, bracket);
}

// The entry of one log file, made on first use: making kernel objects for every line costs
// more than the line itself. A new entry closes the kept file of an older date of the same tag,
// so yesterday's file is free again once today's first line is written. Any thread.
std::shared_ptr<LogFile> LogFileOf(const std::wstring& path) {
  std::lock_guard lock(g_filesMutex);
  for (auto& file : g_files) {
    if (text::WideEqualsNoCase(file->path, path)) return file;
  }
  for (auto& file : g_files) {
    if (!text::WideEqualsNoCase(DaylessPart(file->path), DaylessPart(path))) continue;
    std::lock_guard fileLock(file->threads);
    file->kept.reset();
  }
  // Kernel object names cannot hold backslashes: name the lock after a hash of the path.
  std::uint32_t hash = 2166136261u;
  for (wchar_t c : path) hash = (hash ^ std::uint32_t(text::WideLower(c))) * 16777619u;
  wchar_t name[48];
  swprintf(name, 48, L"Quillon_DayLogLock_%08X", hash);
  g_files.push_back(std::make_shared<LogFile>(path, name));
  if (g_files.size() > kKeptFiles) g_files.pop_front();
  return g_files.back();
}

DWORD WriteAll(HANDLE file, std::string_view bytes) {
  DWORD written = 0;
  if (!::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr)) {
    return ::GetLastError();
  }
  return ERROR_SUCCESS;
}

// Append-only access: every write lands at the current end of file.
win::UniqueFile OpenForAppend(const std::wstring& path, DWORD share) {
  return win::UniqueFile(::CreateFileW(path.c_str(), FILE_APPEND_DATA, share, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
}

// True while the kept handle still is the file the path names: not deleted or moved from
// outside (which the refused sharing does not stop, e.g. from the host system under Wine), and
// not replaced by another file. Called under the file's lock, so no writer changes its size.
bool StillNamedBy(HANDLE file, const std::wstring& path) {
  FILE_STANDARD_INFO info{};
  WIN32_FILE_ATTRIBUTE_DATA named{};
  return ::GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
         !info.DeletePending && info.NumberOfLinks > 0 &&
         ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &named) &&
         ULONGLONG(info.EndOfFile.QuadPart) ==
             ((ULONGLONG(named.nFileSizeHigh) << 32) | named.nFileSizeLow);
}

// Appends through the kept handle, opening the file when there is none or the kept one no
// longer is the file of the path. The kept handle shares no deletion: Wine keeps a file that
// is deleted while another handle has it open until that handle closes, and lets new opens
// reach it meanwhile, so every later line of every process would vanish with it. A deletion
// is refused instead (ReleaseDayLogFiles lets this process's own clean-up go first).
DWORD AppendKept(LogFile& file, std::string_view bytes) {
  if (file.kept && !StillNamedBy(file.kept.get(), file.path)) file.kept.reset();
  const bool reused = bool(file.kept);
  if (!file.kept) {
    file.kept = OpenForAppend(file.path, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!file.kept) return ::GetLastError();
  }
  const DWORD error = WriteAll(file.kept.get(), bytes);
  if (error == ERROR_SUCCESS) return error;
  file.kept.reset();
  // A kept handle can go bad (its volume went away and came back): write through a new one.
  return reused ? AppendKept(file, bytes) : error;
}

// The unit's initialisation: the folder exists from the moment the module is loaded.
[[maybe_unused]] const bool g_folderCreated = win::CreateFolderTree(DayLogFolder());

}  // namespace

std::wstring GetModuleDir() {
  return win::FolderOf(
      win::ModulePath(win::ModuleOfAddress(reinterpret_cast<const void*>(&GetModuleDir))));
}

std::wstring DayLogFolder() { return GetModuleDir() + L"Temp"; }

std::wstring DayLogFile(std::wstring_view tag, std::wstring_view date) {
  std::wstring path = DayLogFolder();
  path += L"\\Quillon_";
  path += tag;
  path += L"[";
  path += date;
  path += L"].log";
  return path;
}

void WriteLogMsg(std::string_view ansiText) { WriteLogMsgTo(ansiText, L""); }

void WriteLogMsgW(std::wstring_view text, std::wstring_view tag) {
  WriteLogMsgTo(win::WideToAnsi(text), tag);
}

std::string DayLogLine(const SYSTEMTIME& now, std::string_view ansiText) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u: ", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  std::string line = stamp;
  line.append(ansiText);
  line += "\r\n";
  return line;
}

std::wstring DayLogFileOfToday(std::wstring_view tag, const SYSTEMTIME& now) {
  return DayLogFile(tag, FormatDate(now));
}

DWORD AppendLogBytes(const std::wstring& path, std::string_view bytes) {
  const std::shared_ptr<LogFile> file = LogFileOf(path);
  std::lock_guard threads(file->threads);
  win::SharedWordLockHold lock(file->lock, kLockWaitMs);  // on a time-out write unlocked
  win::UniqueFile handle =
      OpenForAppend(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (!handle) return ::GetLastError();
  return WriteAll(handle.get(), bytes);
}

void ReleaseDayLogFiles() {
  std::lock_guard lock(g_filesMutex);
  for (auto& file : g_files) {
    std::lock_guard fileLock(file->threads);
    file->kept.reset();
  }
}

void WriteLogMsgTo(std::string_view ansiText, std::wstring_view tag) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  const std::string line = DayLogLine(now, ansiText);

  if (g_purgePending.exchange(false)) PurgeOldFiles(tag, now);

  const std::shared_ptr<LogFile> file = LogFileOf(DayLogFileOfToday(tag, now));
  std::lock_guard threads(file->threads);
  win::SharedWordLockHold lock(file->lock, kLockWaitMs);  // on a time-out write unlocked
  if (AppendKept(*file, line) == ERROR_PATH_NOT_FOUND) {
    // The "Temp" folder was deleted while the process ran: make it again.
    win::CreateFolderTree(DayLogFolder());
    AppendKept(*file, line);  // the day log never reports failures
  }
}

void LogWithProcessTimes(std::string_view ansiText) {
  static std::mutex mutex;
  static ULONGLONG previous = 0;  // FILETIME ticks of the previous line; 0 = none yet

  FILETIME creation, exitTime, kernel, user, nowFt;
  ::GetProcessTimes(::GetCurrentProcess(), &creation, &exitTime, &kernel, &user);
  ::GetSystemTimeAsFileTime(&nowFt);
  auto ticks = [](const FILETIME& f) {
    return (ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime;
  };
  const ULONGLONG now = ticks(nowFt);
  const ULONGLONG created = ticks(creation);

  ULONGLONG since;
  {
    std::lock_guard<std::mutex> lock(mutex);
    since = now - (previous ? previous : created);
    previous = now;
  }
  std::string text(ansiText);
  text += "[RT:" + FormatElapsed(std::int64_t((now - created) / 10000)) + ",]";
  text += " " + std::to_string(since / 10000) + "ms";
  WriteLogMsg(text);
}

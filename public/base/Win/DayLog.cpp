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
#include "Win/FileTimes.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"
#include "Win/SharedWordLock.h"

namespace win {

namespace {

std::atomic<bool> gPurgePending{true};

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
  ft = FileTimeOfTicks(FileTimeTicks(ft) - days * kTicksPerDay);
  SYSTEMTIME then;
  ::FileTimeToSystemTime(&ft, &then);
  return FormatDate(then);
}

void PurgeOldFiles(std::wstring_view tag, const SYSTEMTIME& now) {
  for (unsigned i = 7; i <= 14; ++i) {
    ::DeleteFileW(DayLogFile(tag, DateDaysBefore(now, i)).c_str());
  }
}

// How many log files' locks are kept (a process writes a few files a day).
constexpr size_t kKeptLocks = 8;
// How long a writer waits for another to finish its line before it writes unlocked.
constexpr DWORD kLockWaitMs = 5000;

// The lock of one log file, taken by its writers in every thread and process. Append-only
// access alone is atomic on Windows, but not where the end of file is looked up before the
// write (Wine, some network redirectors): there two writers can land on the same offset and one
// line is lost, so every write is locked. A lock word in shared memory costs no system call when
// free, where a named mutex costs two round trips to the object manager per line.
struct FileLock {
  explicit FileLock(const wchar_t* name) : shared(name) {}
  std::mutex threads;  // serialises this process's writers (the shared word records processes)
  win::SharedWordLock shared;
};

// The lock of one log file, made on first use and kept for later lines: making a kernel object
// for every line costs more than the line itself. Any thread.
std::shared_ptr<FileLock> FileLockOf(const std::wstring& path) {
  // Kernel object names cannot hold backslashes: name the lock after a hash of the path.
  std::uint32_t hash = 2166136261u;
  for (wchar_t c : path) hash = (hash ^ std::uint32_t(text::WideLower(c))) * 16777619u;
  static std::mutex cacheMutex;
  static std::deque<std::pair<std::uint32_t, std::shared_ptr<FileLock>>> cache;
  std::lock_guard lock(cacheMutex);
  for (auto& [key, entry] : cache) {
    if (key == hash) return entry;
  }
  wchar_t name[48];
  swprintf(name, 48, L"Quillon_DayLogLock_%08X", hash);
  cache.emplace_back(hash, std::make_shared<FileLock>(name));
  if (cache.size() > kKeptLocks) cache.pop_front();
  return cache.back().second;
}

// The unit's initialisation: the folder exists from the moment the module is loaded.
[[maybe_unused]] const bool gFolderCreated = win::CreateFolderTree(DayLogFolder());

}  // namespace

std::wstring GetModuleDir() {
  // Looked up once: a loaded module does not move, and the day log asks for every line.
  static const std::wstring dir = text::FolderOf(
      win::ModulePath(win::ModuleOfAddress(reinterpret_cast<const void*>(&GetModuleDir))));
  return dir;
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
  const std::shared_ptr<FileLock> lock = FileLockOf(path);
  std::lock_guard threads(lock->threads);
  win::SharedWordLockHold held(lock->shared, kLockWaitMs);  // on a time-out write unlocked
  // Append-only access: every write lands at the current end of file. The file is closed again
  // at once, so nothing holds it between lines (it can be deleted or moved at any time).
  win::UniqueFile file(::CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return ::GetLastError();
  DWORD written = 0;
  if (!::WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr)) {
    return ::GetLastError();
  }
  return ERROR_SUCCESS;
}

namespace {

// Appends the lines of `ansiTexts`, all stamped `now`, to today's file of the tag.
void AppendDayLogLines(std::initializer_list<std::string_view> ansiTexts, std::wstring_view tag) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  std::string lines;
  for (std::string_view text : ansiTexts) lines += DayLogLine(now, text);

  if (gPurgePending.exchange(false)) PurgeOldFiles(tag, now);

  const std::wstring path = DayLogFileOfToday(tag, now);
  if (AppendLogBytes(path, lines) == ERROR_PATH_NOT_FOUND) {
    // The "Temp" folder was deleted while the process ran: make it again.
    win::CreateFolderTree(DayLogFolder());
    AppendLogBytes(path, lines);  // the day log never reports failures
  }
}

}  // namespace

void WriteLogMsgTo(std::string_view ansiText, std::wstring_view tag) {
  AppendDayLogLines({ansiText}, tag);
}

void WriteLogMsgs(std::initializer_list<std::string_view> ansiTexts) {
  AppendDayLogLines(ansiTexts, L"");
}

void LogWithProcessTimes(std::string_view ansiText) {
  static std::mutex mutex;
  static ULONGLONG previous = 0;  // FILETIME ticks of the previous line; 0 = none yet

  FILETIME creation, exitTime, kernel, user, nowFt;
  ::GetProcessTimes(::GetCurrentProcess(), &creation, &exitTime, &kernel, &user);
  ::GetSystemTimeAsFileTime(&nowFt);
  const ULONGLONG now = FileTimeTicks(nowFt);
  const ULONGLONG created = FileTimeTicks(creation);

  ULONGLONG since;
  {
    std::lock_guard<std::mutex> lock(mutex);
    since = now - (previous ? previous : created);
    previous = now;
  }
  std::string text(ansiText);
  text += "[RT:" + text::FormatElapsed(std::int64_t((now - created) / 10000)) + ",]";
  text += " " + std::to_string(since / 10000) + "ms";
  WriteLogMsg(text);
}

}  // namespace win

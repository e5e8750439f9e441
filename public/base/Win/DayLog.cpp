#include "Win/DayLog.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>

#include "Text/PathText.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"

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

// Serialises the writers of one log file across threads and processes. Append-only access
// alone is atomic on Windows, but not where the end of file is looked up before the write (Wine,
// some network redirectors): there two writers can land on the same offset and one line is lost.
// Kernel object names cannot hold backslashes: the lock is named after a hash of the path.
win::UniqueHandle AppendMutexFor(const std::wstring& path) {
  std::uint32_t hash = 2166136261u;
  for (wchar_t c : path) hash = (hash ^ std::uint32_t(text::WideLower(c))) * 16777619u;
  wchar_t name[48];
  swprintf(name, 48, L"Quillon_DayLog_%08X", hash);
  return win::UniqueHandle(::CreateMutexW(nullptr, FALSE, name));
}

win::UniqueFile OpenForAppend(const std::wstring& path) {
  // Append-only access: every write lands at the current end of file.
  return win::UniqueFile(::CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A log file kept open with its lock, so that a line costs its write and the lock, not the
// opening and closing of both (the page bridge writes two lines per page call).
struct OpenLog {
  win::UniqueFile file;
  win::UniqueHandle mutex;
  ULONGLONG openedAt = 0;
};
// An open log is opened again after this long: a file that another process deleted meanwhile
// (the class-room mode clears the "Temp" folder) is written again soon after.
constexpr ULONGLONG kReopenAfterMs = 1000;

std::mutex g_logsLock;
std::map<std::wstring, OpenLog>& OpenLogs() {
  static auto* logs = new std::map<std::wstring, OpenLog>;  // lives to the process's end
  return *logs;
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

void WriteLogMsgTo(std::string_view ansiText, std::wstring_view tag) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u.%03u: ", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  std::string line = stamp;
  line.append(ansiText);
  line += "\r\n";

  if (g_purgePending.exchange(false)) PurgeOldFiles(tag, now);

  const std::wstring path = DayLogFile(tag, FormatDate(now));
  std::lock_guard guard(g_logsLock);
  OpenLog& log = OpenLogs()[path];
  const ULONGLONG tick = ::GetTickCount64();
  if (!log.file || tick - log.openedAt >= kReopenAfterMs) {
    if (!log.mutex) log.mutex = AppendMutexFor(path);
    log.file = OpenForAppend(path);
    if (!log.file && ::GetLastError() == ERROR_PATH_NOT_FOUND) {
      // The "Temp" folder was deleted while the process ran: make it again.
      win::CreateFolderTree(DayLogFolder());
      log.file = OpenForAppend(path);
    }
    log.openedAt = tick;
  }
  if (!log.file) return;  // the day log never reports failures
  // An abandoned lock (a writer died) is ours now; on a time-out the line is written unlocked.
  const DWORD r = log.mutex ? ::WaitForSingleObject(log.mutex.get(), 5000) : WAIT_FAILED;
  const bool held = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  DWORD written = 0;
  ::WriteFile(log.file.get(), line.data(), DWORD(line.size()), &written, nullptr);
  if (held) ::ReleaseMutex(log.mutex.get());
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

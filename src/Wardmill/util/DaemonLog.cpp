/*
 * Formats log lines and appends them to one of two files, or hands them to a capture.
 * OpenDaemonLogs turns the switch into two paths, and an empty path makes Emit drop the line
 * before the time is read or text converted; before that call both paths are empty. Log and Trace
 * differ in the stamp, the file and the second try after a missing folder. Paths and capture are
 * set without taking the locks, so set them while no other thread logs.
 */
#include "util/DaemonLog.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "util/Folders.h"
#include "util/Ini.h"

namespace wardmill {
namespace {

struct LogState {
  win::CriticalSection logLock;
  win::CriticalSection traceLock;
  std::wstring logPath;    // empty: the daemon log is off
  std::wstring tracePath;  // empty: the trace log is off
  LogCapture capture;
};

// Built on first use, so a line logged before OpenDaemonLogs meets a ready state.
LogState& State() {
  static LogState state;
  return state;
}

// Appends the bytes to the file, creating it when missing; failures are swallowed.
// False when the file's folder is missing.
bool Append(const std::wstring& path, const std::string& bytes) {
  win::UniqueFile file(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return ::GetLastError() != ERROR_PATH_NOT_FOUND;
  DWORD written = 0;
  ::WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr);
  return true;
}

std::wstring Two(int v) {
  wchar_t b[8];
  std::swprintf(b, 8, L"%02d", v);
  return b;
}

bool SwitchOn(const std::wstring& file) {
  return IniRead(file, L"system", L"debugswitch", L"0").value == L"1";
}

}  // namespace

std::wstring DebugSwitchFile(const Folders& folders) {
  return folders.windowsDrive + L"\\Tamberk\\Common\\ZQConfig.ini";
}

void OpenDaemonLogs(const Folders& folders) {
  const std::wstring file = DebugSwitchFile(folders);
  const size_t slash = file.find_last_of(L'\\');
  ForceDirs(file.substr(0, slash));
  const bool on = SwitchOn(file);
  LogState& s = State();
  s.logPath = on ? folders.LogPath() : std::wstring();
  s.tracePath = on ? folders.TracePath() : std::wstring();
}

void CaptureDaemonLogs(LogCapture capture) { State().capture = std::move(capture); }

namespace {

// One line to the capture or, when that log is on, appended to its file under its lock.
template <typename MakeLine>
void Emit(bool trace, std::wstring_view message, MakeLine&& makeLine) {
  LogState& s = State();
  std::lock_guard<win::CriticalSection> lock(trace ? s.traceLock : s.logLock);
  // Comes before the path test, so a capture gets lines even when the logs are off.
  if (s.capture) {
    s.capture(trace, std::wstring(message));
    return;
  }
  const std::wstring& path = trace ? s.tracePath : s.logPath;
  if (path.empty()) return;
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  const std::string line = win::WideToAnsi(makeLine(t) + std::wstring(message) + L"\r\n");
  // The log's folder is made when a line finds it missing, not checked for every line.
  if (!Append(path, line) && !trace) {
    // One second try, for the daemon log alone; a trace line whose folder is missing is dropped.
    ForceDirs(path.substr(0, path.find_last_of(L'\\')));
    Append(path, line);
  }
}

}  // namespace

void Log(std::wstring_view message) {
  Emit(false, message, [](const SYSTEMTIME& t) {
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return L"【" + std::wstring(stamp) + L"】";
  });
}

void Trace(std::wstring_view message) {
  Emit(true, message, [](const SYSTEMTIME& t) {
    // The user's own date and time formats, so the width of this stamp varies, unlike that of Log.
    wchar_t date[64] = {}, time[64] = {};
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, date, 64);
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &t, nullptr, time, 64);
    return std::wstring(date) + L" " + time + L":  ";
  });
}

// Only these two marks are replaced, and the texts put in are not searched again. Missing
// arguments leave nothing and surplus ones are ignored: "[%s,%d]" with the one text "a" gives
// "[a,]".
std::wstring Fmt(std::wstring_view format, std::initializer_list<std::wstring> args) {
  std::wstring out;
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == L'%' && i + 1 < format.size() &&
        (format[i + 1] == L's' || format[i + 1] == L'd')) {
      if (next != args.end()) out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::wstring NowText() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return std::to_wstring(t.wYear) + L"-" + Two(t.wMonth) + L"-" + Two(t.wDay) + L" " +
         Two(t.wHour) + L":" + Two(t.wMinute) + L":" + Two(t.wSecond);
}

std::wstring NowStamp() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  // One dot and 17 digits make 18 characters, well within 32. Zero-padded fixed widths make the
  // stamps sort by time.
  wchar_t b[32];
  std::swprintf(b, 32, L".%04d%02d%02d%02d%02d%02d%03d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, t.wMilliseconds);
  return b;
}

}  // namespace wardmill

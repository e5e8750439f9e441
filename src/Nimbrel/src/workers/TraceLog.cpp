/*
 * Stamps a line of text with the local time, converts it and appends it to a file whose name is
 * worked out anew on each call, so the log moves on when the month changes. One clock reading
 * gives both name and stamp, so they agree. The prefixing functions all end in WriteTraceLog,
 * which catches the C++ exceptions raised while it writes.
 */
#include "TraceLog.h"

#include <cstdarg>
#include <cwchar>

#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/ModulePath.h"

namespace nimbrel::workers {

std::wstring TraceLogFile(const std::wstring& hostProgram, const SYSTEMTIME& now) {
  std::wstring base = hostProgram;
  const size_t slash = base.find_last_of(L"\\/");
  const size_t dot = base.find_last_of(L'.');
  // Only a dot after the last slash starts an extension: "C:\P.x\App" has its dot at 4 and its
  // last slash at 6, so it stays whole.
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) base.resize(dot);
  wchar_t month[16];
  swprintf(month, 16, L"_%04u%02u.log", now.wYear, now.wMonth);
  return base + month;
}

void WriteTraceLog(std::wstring_view text) {
  try {
    if (::IsDebuggerPresent()) {
      ::OutputDebugStringW(std::wstring(text).c_str());
      return;
    }
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const std::wstring file = TraceLogFile(win::ModulePath(nullptr), now);
    wchar_t stamp[32];
    swprintf(stamp, 32, L"%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay,
             now.wHour, now.wMinute, now.wSecond);
    std::wstring line = L"【";
    line += stamp;
    line += L"】";
    line += text;
    line += L"\r\n";
    const std::string bytes = win::WideToAnsi(line);
    DWORD error = win::AppendLogBytes(file, bytes);
    if (error == ERROR_PATH_NOT_FOUND) {  // its folder went away while the program ran
      win::CreateFolderTree(text::FolderOf(file));
      error = win::AppendLogBytes(file, bytes);
    }
    if (error != ERROR_SUCCESS) {
      ::OutputDebugStringW((L"[_NativeTrace]error " + std::to_wstring(error)).c_str());
    }
  } catch (const std::exception& e) {
    ::OutputDebugStringA((std::string("[_NativeTrace]") + e.what()).c_str());
  } catch (...) {
    ::OutputDebugStringA("[_NativeTrace]unknown error");
  }
}

void TraceInfo(std::wstring_view text) { WriteTraceLog(L"【信息】" + std::wstring(text)); }

void TraceError(std::wstring_view text) { WriteTraceLog(L"【异常】" + std::wstring(text)); }

void TraceInfoFmt(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  wchar_t buffer[2048];
  const int n = vswprintf(buffer, sizeof buffer / sizeof buffer[0], format, args);
  va_end(args);
  // A negative count means the text did not fit the buffer or could not be formatted; the bare
  // format is then logged, since the buffer cannot be relied on.
  TraceInfo(n < 0 ? std::wstring_view(format) : std::wstring_view(buffer, size_t(n)));
}

}  // namespace nimbrel::workers

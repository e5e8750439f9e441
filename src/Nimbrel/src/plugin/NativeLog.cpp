#include "NativeLog.h"

#include <windows.h>

#include "Win/Ansi.h"
#include "Win/DayLog.h"

namespace nimbrel::plugin {

void WriteNativeLog(std::string_view ansiText, std::wstring_view tag) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  AppendLogBytes(DayLogFileOfToday(tag, now), DayLogLine(now, ansiText));
}

void WriteNativeLogW(std::wstring_view text, std::wstring_view tag) {
  WriteNativeLog(win::WideToAnsi(text), tag);
}

}  // namespace nimbrel::plugin

/*
 * Stamps text with the local time and appends it to the day's file, either at once or gathered in
 * a batch that a single append writes out.
 */
#include "NativeLog.h"

#include <windows.h>

#include "Win/Ansi.h"
#include "Win/DayLog.h"

namespace nimbrel::plugin {

void WriteNativeLog(std::string_view ansiText, std::wstring_view tag) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  win::AppendLogBytes(win::DayLogFileOfToday(tag, now), win::DayLogLine(now, ansiText));
}

void NativeLogBatch::Add(std::string_view ansiText) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // The first line after a flush picks the file, so lines added past midnight still go to the day
  // the batch began.
  if (file_.empty()) file_ = win::DayLogFileOfToday(kNativeLogTag, now);
  lines_ += win::DayLogLine(now, ansiText);
}

void NativeLogBatch::AddW(std::wstring_view text) { Add(win::WideToAnsi(text)); }

void NativeLogBatch::Flush() {
  if (lines_.empty()) return;
  win::AppendLogBytes(file_, lines_);
  lines_.clear();
  file_.clear();
}

void NativeLogLine(NativeLogBatch* batch, std::string_view ansiText) {
  if (batch) {
    batch->Add(ansiText);
  } else {
    WriteNativeLog(ansiText);
  }
}

}  // namespace nimbrel::plugin

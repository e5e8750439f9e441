#pragma once
// The day log: one line "YYYY-MM-DD HH:MM:SS.zzz: text" CR LF per call, appended to
// "<module folder>Temp\Quillon_<tag>[YYYY-MM-DD].log" in the system code page. Every line opens
// and closes the file, so no file is held between lines (it may be deleted or moved at any time;
// the next line makes it again); lines of several threads and processes interleave under a lock
// of the file, but none is lost.
// The first call of a process deletes that tag's files dated 7 to 14 days back.
// Any thread may call.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace win {

void WriteLogMsg(std::string_view ansiText);
void WriteLogMsgTo(std::string_view ansiText, std::wstring_view tag);
// Lines that one caller writes back to back, each as WriteLogMsg writes it, in one open, write
// and close of the file: opening the file is most of what a line costs.
void WriteLogMsgs(std::initializer_list<std::string_view> ansiTexts);
// Wide text is converted to the system code page (for Chinese literals of the source).
void WriteLogMsgW(std::wstring_view text, std::wstring_view tag = L"");

// text + "[RT:" + elapsed since process creation + ",] " + ms since the previous such line + "ms".
// The first line of a process counts from the process's creation.
void LogWithProcessTimes(std::string_view ansiText);

// Folder of the module that holds this code (the framework library, or the program that links
// the unit), with a trailing backslash.
std::wstring GetModuleDir();
std::wstring DayLogFolder();
// The day-log file of a tag for a date "YYYY-MM-DD".
std::wstring DayLogFile(std::wstring_view tag, std::wstring_view date);
std::wstring DayLogFileOfToday(std::wstring_view tag, const SYSTEMTIME& now);
// "YYYY-MM-DD HH:MM:SS.zzz: " + text + CR LF.
std::string DayLogLine(const SYSTEMTIME& now, std::string_view ansiText);

// Appends bytes to a log file in one write (created when missing, never its folder): the file
// is opened for appending only and closed again, and writers of the same file in every thread
// and process take turns through a shared lock, so concurrent lines never overwrite each other.
// Answers ERROR_SUCCESS or the system's error code.
DWORD AppendLogBytes(const std::wstring& path, std::string_view bytes);

}  // namespace win

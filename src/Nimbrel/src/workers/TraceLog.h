#pragma once
// The plug-in's monthly trace log beside the host program: "<host program without its
// extension>_YYYYMM.log", one line "【yyyy-mm-dd hh:nn:ss】text" per call in the system code
// page. Under a debugger the lines go to the debugger output instead. Errors of background code
// are written with TraceError, whose lines carry the prefix "【异常】". Any thread; the lines of
// several threads and processes never overwrite each other. Writing never fails its caller.
#include <windows.h>

#include <string>
#include <string_view>

namespace nimbrel::workers {

void WriteTraceLog(std::wstring_view text);
void TraceInfo(std::wstring_view text);   // "【信息】" + text
void TraceError(std::wstring_view text);  // "【异常】" + text
// printf-style wide format, then TraceInfo.
void TraceInfoFmt(const wchar_t* format, ...);

// The trace file for a host program path and a date ("C:\P\App.exe", December 2026 ->
// "C:\P\App_202612.log").
std::wstring TraceLogFile(const std::wstring& hostProgram, const SYSTEMTIME& now);

}  // namespace nimbrel::workers

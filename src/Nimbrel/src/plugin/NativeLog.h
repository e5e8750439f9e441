#pragma once
// The plug-in's day log: "<folder of the plug-in module>Temp\Quillon_<tag>[YYYY-MM-DD].log", one
// stamped line per call in the system code page. Unlike the framework's day log it neither makes
// its folder (without "Temp" the lines are lost) nor deletes old files. Lines of the I/O and
// main threads (and of other processes) are appended whole, never over each other. Any thread.
#include <string_view>

namespace nimbrel::plugin {

inline constexpr wchar_t kNativeLogTag[] = L"Nimbrel";

void WriteNativeLog(std::string_view ansiText, std::wstring_view tag = kNativeLogTag);
void WriteNativeLogW(std::wstring_view text, std::wstring_view tag = kNativeLogTag);

}  // namespace nimbrel::plugin

#pragma once
// Small pure text helpers of the framework shell: paths and elapsed-time texts.
#include <cstdint>
#include <string>

namespace text {

// The folder above the path's folder, with a trailing backslash ("C:\A\B\x.exe" -> "C:\A\").
std::wstring GetParentFolder(const std::wstring& path);
// Whole seconds and remaining milliseconds, each at least two digits: 5 s 7 ms -> "05.07s",
// 12 s 345 ms -> "12.345s".
std::string FormatElapsed(std::int64_t milliseconds);

}  // namespace text

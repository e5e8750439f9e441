#pragma once
// Small pure text helpers: parts of paths and elapsed-time texts.
#include <cstdint>
#include <string>

namespace text {

// The folder of a path with its trailing delimiter ("C:\A\B\x.exe" -> "C:\A\B\"; "\" and "/"
// delimit); "" when the path has no folder.
std::wstring FolderOf(const std::wstring& path);
// The file name of a path: what follows its last "\", "/" or ":" ("C:x.exe" -> "x.exe").
std::wstring FileNameOf(const std::wstring& path);
// The folder above the path's folder, with a trailing backslash ("C:\A\B\x.exe" -> "C:\A\").
std::wstring GetParentFolder(const std::wstring& path);
// Whole seconds and remaining milliseconds, each at least two digits: 5 s 7 ms -> "05.07s",
// 12 s 345 ms -> "12.345s".
std::string FormatElapsed(std::int64_t milliseconds);

}  // namespace text

#pragma once
// Path texts as the pages know them (the runtime's path functions: "\" and ":" delimit, "/" is
// an ordinary character). Pure.
#include <string>

namespace nimbrel::machine {

// "C:\a\b.txt", ".log" -> "C:\a\b.log"; a name without extension gets it appended.
std::wstring ChangeFileExt(const std::wstring& path, const std::wstring& ext);
// The folder part with its trailing delimiter ("C:\a\b.txt" -> "C:\a\").
std::wstring ExtractFilePath(const std::wstring& path);
// The folder part without its trailing backslash, except at a root ("C:\x" -> "C:\").
std::wstring ExtractFileDir(const std::wstring& path);
// "C:" of "C:\...", "\\server\share" of a UNC path, else "".
std::wstring ExtractFileDrive(const std::wstring& path);
std::wstring ExtractFileName(const std::wstring& path);
// The extension with its dot; "" when the file name has none.
std::wstring ExtractFileExt(const std::wstring& path);

}  // namespace nimbrel::machine

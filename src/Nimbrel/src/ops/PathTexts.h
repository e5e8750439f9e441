#pragma once
// Path texts as the pages know them (the runtime's path functions: "\" and ":" delimit, "/" is
// an ordinary character) and the names of the shared blocks that follow a download or an
// install across processes. Pure.
#include <string>

namespace nimbrel::ops {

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

// Block prefixes: a download follows the download's file, a silent install the installer.
constexpr wchar_t kDownloadBlockPrefix[] = L"download_";
constexpr wchar_t kInstallBlockPrefix[] = L"inno_";
// prefix + the file name in lower case with "/" as "\", runs of "\" folded, then "\" and ":"
// as "_" ("download_", "C:/Soft/A.exe" -> "download_c__soft_a.exe").
std::wstring SharedBlockName(const wchar_t* prefix, const std::wstring& file);

}  // namespace nimbrel::ops

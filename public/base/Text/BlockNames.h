#pragma once
// Names of the shared blocks through which a download or a silent install is followed across
// processes: the plug-in opens them, the installer programs it starts write into them. Pure.
#include <string>

namespace text {

// Block prefixes: a download follows the download's file, a silent install the installer.
constexpr wchar_t kDownloadBlockPrefix[] = L"download_";
constexpr wchar_t kInstallBlockPrefix[] = L"inno_";
// prefix + the file name in lower case with "/" as "\", runs of "\" folded, then "\" and ":"
// as "_" ("download_", "C:/Soft/A.exe" -> "download_c__soft_a.exe").
std::wstring SharedBlockName(const wchar_t* prefix, const std::wstring& file);

}  // namespace text

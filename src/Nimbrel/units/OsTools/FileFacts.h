#pragma once
// Reading INI values and file versions, and emptying folders.
#include <string>

namespace nimbrel::ostools {

// A file name without ":" is taken as relative to the folder of the process's program.
std::wstring HostRelativePath(const std::wstring& fileName);
// The INI value (host-relative file name); `defaultValue` when the key is absent.
std::wstring ReadIniValue(const std::wstring& fileName, const std::wstring& section,
                          const std::wstring& key, const std::wstring& defaultValue);
// The "FileVersion" text of the version resource under its first translation; "" when none.
std::string GetFileVersionText(const std::string& fileName);
std::wstring GetFileVersionText(const std::wstring& fileName);
// Deletes every file in the folder; when recursive also every sub-folder with its contents.
// Junctions and symbolic links are removed, never entered. Failures are ignored.
void EmptyDirectory(const std::string& folder, bool recursive);

}  // namespace nimbrel::ostools

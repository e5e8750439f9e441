#pragma once
// Unpacking for the page methods: zip archives (every entry is checked to stay inside the target
// before anything is written) and gzip files. Main thread (the page handlers).
#include <windows.h>

#include <string>

namespace nimbrel::machine {

// Extracts every entry of the archive into the folder (made when missing). False, and nothing
// written, for an empty argument or an archive with an entry that would land outside the
// folder (absolute, "..", a link below the folder) or cannot be read; the error is traced.
bool ExtractZipFile(const std::wstring& archive, const std::wstring& folder);
// The same for an archive that is a resource of a module.
bool ExtractZipRes(HMODULE module, const std::wstring& resourceName,
                   const std::wstring& resourceType, const std::wstring& folder);
// Writes the source's content to the target, unpacked when it is a gzip stream. Raises
// OperationError "Error in gzip header!" for a gzip stream that cannot be unpacked.
bool DecompressGZip(const std::wstring& source, const std::wstring& target);

}  // namespace nimbrel::machine

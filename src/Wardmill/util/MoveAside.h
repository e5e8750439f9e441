#pragma once
// Moving a file that is to be replaced out of the way: a running program cannot be overwritten,
// but it can be renamed and moved. The file first gets a stamped name in place, then moves into
// the aside folder. A failure at either step leaves the file under its own name.
#include <string>

namespace wardmill {

class FileOps;

struct AsideResult {
  bool ok = false;
  std::wstring asidePath;  // where the file went; "" when there was no file
};

// `moveFailFormat` is the log line of a failed move into the folder ("%s" source, "%s" target,
// optionally "%d" the error code).
AsideResult MoveFileToDeletedDir(FileOps& files, const std::wstring& file,
                                 const std::wstring& folder, const std::wstring& moveFailFormat);
// `base` + `suffix`, or, while that exists, `base` + "_<n>" + `suffix`.
std::wstring UniqueName(const std::wstring& base, const std::wstring& suffix);

}  // namespace wardmill

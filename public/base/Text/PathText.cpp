/*
 * Cuts paths at their last delimiter and formats elapsed times, working on the text alone.
 */
#include "Text/PathText.h"

#include <cstdio>

namespace text {

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring GetParentFolder(const std::wstring& path) {
  std::wstring folder = FolderOf(path);
  // Without its trailing delimiter the folder reads like a file path, so FolderOf drops one more
  // level: "C:\A\B" gives "C:\A\".
  if (!folder.empty()) folder.pop_back();
  return FolderOf(folder);
}

std::string FormatElapsed(std::int64_t ms) {
  // A negative span counts as zero.
  if (ms < 0) ms = 0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld.%02llds", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return buf;
}

}  // namespace text

#pragma once
// The daemon's command line: every argument may hold several items "name=value" separated by
// ";". Names are compared with regard to case; a later item wins. Pure code.
#include <string>
#include <vector>

#include "util/StringHashTable.h"

namespace wardmill {

// The default name of the important-files folder below the maker's root.
inline constexpr wchar_t kDefaultImportantFolderName[] = L"Tamberk重要升级文件";

class CommandLine {
 public:
  // The program's arguments without the program itself.
  explicit CommandLine(const std::vector<std::wstring>& arguments);

  // The stored value when the name is present (an empty value included), else `fallback`.
  std::wstring GetParam(const std::wstring& name, const std::wstring& fallback) const;
  bool Has(const std::wstring& name) const { return items_.Has(name); }

  bool DaemonInstall() const { return GetParam(L"daemonInstall", L"") == L"1"; }
  std::wstring PredownInstall() const { return GetParam(L"predownInstall", L"0"); }
  std::wstring PredownloadRunAtOnce() const { return GetParam(L"PredownloadRunAtOnce", L"0"); }
  // The important-files folder name: the item "PredownPath" when present (even empty).
  std::wstring ImportantFolderName() const {
    return GetParam(L"PredownPath", kDefaultImportantFolderName);
  }

 private:
  static constexpr std::size_t kBuckets = 256;
  StringHashTable items_{kBuckets};
};

}  // namespace wardmill

// The usage keeper: the products' use recorded in "KQbgupKeeper.cfg" in the repository's folder.
#include <windows.h>

#include "Json/JsonIntf.h"
#include "KQAppRepoMethods.h"
#include "KeeperRules.h"
#include "Win/FileSystem.h"

namespace nimbrel::bridges {
namespace {

// Loads the list of product uses, or starts an empty one, has RecordProductUse enter this use at
// the current local time, and writes the list back only when that call returns true.
LocalTime Now() {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace

bool TKQAppRepoMethods::Keeper(const std::wstring& pid, const std::wstring& appPath,
                               const std::wstring& option) {
  // The repository's folder is never created here.
  if (!win::FolderExists(rootPath_)) return false;
  const std::wstring file = rootPath_ + L"KQbgupKeeper.cfg";
  json::IJsonArrayPtr products =
      win::FileExists(file) ? json::JsonArrayFromFile(file) : json::NewJsonArray();
  if (RecordProductUse(products, pid, appPath, option, Now())) {
    products->SaveToFile(file, L"unicode");
  }
  // Also true when there was nothing to save.
  return true;
}

}  // namespace nimbrel::bridges

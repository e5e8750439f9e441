/*
 * Walks the sub-keys by index and hands the content types it can read to MimeTable::Add. A key
 * that fails is skipped, while a failing enumeration ends the walk with what has been gathered so
 * far.
 */
#include "MimeTypeRegistry.h"

#include <string>

#include "Win/Handle.h"

namespace nimbrel::formdata {

MimeTable ReadMimeTable(HKEY classesRoot) {
  MimeTable table;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    // The call overwrites the length with that of the name found, so the capacity must be set anew
    // on each round.
    DWORD nameLength = 256;
    const LONG status =
        ::RegEnumKeyExW(classesRoot, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    if (nameLength == 0 || name[0] != L'.') continue;
    win::UniqueRegKey key;
    if (::RegOpenKeyExW(classesRoot, name, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
      continue;
    }
    wchar_t type[256];
    // Leaves room for 255 characters; a longer value fails the query and its key is skipped.
    DWORD size = sizeof type - sizeof(wchar_t);
    DWORD kind = 0;
    if (::RegQueryValueExW(key.get(), L"Content Type", nullptr, &kind,
                           reinterpret_cast<BYTE*>(type), &size) != ERROR_SUCCESS ||
        (kind != REG_SZ && kind != REG_EXPAND_SZ)) {
      continue;
    }
    // The stored text need not end with a zero.
    std::wstring contentType(type, size / sizeof(wchar_t));
    // Cuts at the first zero, because the size counts a stored terminator too.
    contentType.resize(wcsnlen(contentType.c_str(), contentType.size()));
    if (!contentType.empty()) table.Add(std::wstring(name, nameLength), contentType);
  }
  return table;
}

}  // namespace nimbrel::formdata

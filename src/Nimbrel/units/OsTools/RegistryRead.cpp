#include "RegistryRead.h"

#include <vector>

#include "Win/Handle.h"

namespace nimbrel::ostools {

namespace {

struct RegPath {
  std::string key;
  std::string value;
};

RegPath SplitRegPath(const std::string& path) {
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Opens the key for reading in the default, 32-bit and 64-bit views in turn.
win::UniqueRegKey OpenInAnyView(HKEY root, const std::string& key) {
  for (const REGSAM view : {REGSAM(0), REGSAM(KEY_WOW64_32KEY), REGSAM(KEY_WOW64_64KEY)}) {
    win::UniqueRegKey opened;
    if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | view, opened.put()) == ERROR_SUCCESS) {
      return opened;
    }
  }
  return {};
}

}  // namespace

bool RegPathExists(const std::string& path) {
  const RegPath parts = SplitRegPath(path);
  win::UniqueRegKey key = OpenInAnyView(HKEY_CURRENT_USER, parts.key);
  if (!key) key = OpenInAnyView(HKEY_LOCAL_MACHINE, parts.key);
  if (!key) return false;
  if (parts.value.empty()) return true;
  return ::RegQueryValueExA(key.get(), parts.value.c_str(), nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

std::string ReadRegPathValue(HKEY root, const std::string& path) {
  const RegPath parts = SplitRegPath(path);
  if (parts.value.empty()) return {};
  win::UniqueRegKey key = OpenInAnyView(root, parts.key);
  if (!key) return {};
  const char* name = parts.value == "(default)" ? "" : parts.value.c_str();
  // The value may grow between the size query and the read: try again with the new size.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = 0;
    if (::RegQueryValueExA(key.get(), name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
      return {};
    }
    std::vector<char> data(size);
    const LONG status = ::RegQueryValueExA(key.get(), name, nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(data.data()), &size);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return {};
    // Stored strings need not end with a zero: the text ends at the data's end at the latest.
    std::string text(data.data(), size < data.size() ? size : data.size());
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
  }
  return {};
}

}  // namespace nimbrel::ostools

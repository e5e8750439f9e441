#pragma once
// The process's named configuration store over the real file system and INI functions, with
// the frame object's macros. Main thread only.
#include <functional>
#include <string>

#include "rules/ConfigStore.h"

namespace shell {

// What a configuration store needs of the system: the real files and profile functions, and
// `expand` for the macros in file names. Any thread.
class SystemConfigFiles final : public rules::IConfigFiles {
 public:
  explicit SystemConfigFiles(std::function<std::wstring(const std::wstring&)> expand)
      : expand_(std::move(expand)) {}
  bool FileExists(const std::wstring& path) override;
  bool ReadText(const std::wstring& path, std::wstring& text) override;
  std::wstring IniRead(const std::wstring& file, const std::wstring& section,
                       const std::wstring& key, const std::wstring& def) override;
  bool IniWrite(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                const std::wstring& value) override;
  std::wstring ExpandMacros(const std::wstring& text) override { return expand_(text); }

 private:
  std::function<std::wstring(const std::wstring&)> expand_;
};

// The store, created on first use, never freed before the process ends.
rules::TConfigsManage& GetConfigsManage();

// A value of an INI file through the system's profile functions (any length).
std::wstring ReadIniString(const std::wstring& file, const std::wstring& section,
                           const std::wstring& key, const std::wstring& def);

// A text file: UTF-16LE or UTF-8 by byte-order mark, else UTF-8 when the bytes are valid
// UTF-8, else the system code page. False when the file cannot be read.
bool ReadTextFile(const std::wstring& path, std::wstring& text);

}  // namespace shell

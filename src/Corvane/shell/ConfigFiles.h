#pragma once
// The process's named configuration store over the real file system and INI functions, with
// the frame object's macros. Main thread only.
#include <string>

#include "rules/ConfigStore.h"

namespace shell {

// The store, created on first use, never freed before the process ends.
rules::TConfigsManage& GetConfigsManage();

// A value of an INI file through the system's profile functions (any length).
std::wstring ReadIniString(const std::wstring& file, const std::wstring& section,
                           const std::wstring& key, const std::wstring& def);

// A text file: UTF-16LE or UTF-8 by byte-order mark, else UTF-8 when the bytes are valid
// UTF-8, else the system code page. False when the file cannot be read.
bool ReadTextFile(const std::wstring& path, std::wstring& text);

}  // namespace shell

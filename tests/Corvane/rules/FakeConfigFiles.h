/*
 * Replaces the disk behind rules::TConfigsManage in tests. A test fills or edits texts and inis
 * directly, and the store meets the change at its next call through the IConfigFiles methods.
 * Macro expansion uses the real TMacroList, so expanded values are those of the production rules.
 */
#pragma once
// An in-memory file system for the configuration store: text files and INI files (section and
// key names without regard to case, as the system's INI functions treat them).
#include <map>
#include <string>

#include "Text/ValueText.h"
#include "rules/ConfigStore.h"
#include "rules/Macros.h"

class FakeConfigFiles : public rules::IConfigFiles {
 public:
  using Ini = std::map<std::wstring, std::map<std::wstring, std::wstring>>;
  std::map<std::wstring, std::wstring> texts;
  // Inner names must be in lower case when filled by hand, since lookups lower the name they are
  // given; file paths match exactly.
  std::map<std::wstring, Ini> inis;
  rules::TMacroList macros;

  FakeConfigFiles() { macros.Reset(L"C:\\Lib\\"); }

  bool FileExists(const std::wstring& path) override {
    return texts.count(path) || inis.count(path);
  }
  bool ReadText(const std::wstring& path, std::wstring& text) override {
    const auto it = texts.find(path);
    if (it == texts.end()) return false;
    text = it->second;
    return true;
  }
  std::wstring IniRead(const std::wstring& file, const std::wstring& section,
                       const std::wstring& key, const std::wstring& def) override {
    const auto f = inis.find(file);
    // Looks up with find, as operator[] would create the file on a mere read and make FileExists
    // true.
    if (f == inis.end()) return def;
    const auto s = f->second.find(text::LowerText(section));
    if (s == f->second.end()) return def;
    const auto k = s->second.find(text::LowerText(key));
    return k == s->second.end() ? def : k->second;
  }
  bool IniWrite(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                const std::wstring& value) override {
    inis[file][text::LowerText(section)][text::LowerText(key)] = value;
    return true;
  }
  std::wstring ExpandMacros(const std::wstring& text) override { return macros.Expand(text); }
};

/*
 * Settings are looked up by configuration name, then section, then key. TConfigsManage picks the
 * kind of a configuration from its file extension and owns the object. Callers go through
 * GetParamsValue and SetParamsValue, which try to load the file until Fparsed is set and then call
 * the virtual ReadValue or WriteValue. The memory and JSON kinds keep their values in FConfigItems
 * under lower-case names, while the INI kind leaves that map alone and goes to the file each time.
 */
#include "rules/ConfigStore.h"

#include "Text/JsonMembers.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "rules/QuillonText.h"

namespace rules {

TBaseConfigSection::TBaseConfigSection(std::wstring file, IConfigFiles& files)
    : FCfgFile(std::move(file)), files_(files) {}

// The memory kind has nothing to load, so Fparsed stays false and this runs before each access; it
// must leave FConfigItems untouched.
bool TBaseConfigSection::LoadFromFile(bool, const std::wstring&) { return false; }

std::wstring TBaseConfigSection::ReadValue(const std::wstring& section, const std::wstring& key,
                                           const std::wstring& def) {
  const auto s = FConfigItems.find(text::LowerText(section));
  if (s == FConfigItems.end()) return def;
  const auto k = s->second.find(text::LowerText(key));
  return k == s->second.end() ? def : k->second;
}

bool TBaseConfigSection::WriteValue(const std::wstring& section, const std::wstring& key,
                                    const std::wstring& value) {
  FConfigItems[text::LowerText(section)][text::LowerText(key)] = value;
  return true;
}

std::wstring TBaseConfigSection::GetParamsValue(const std::wstring& section,
                                                const std::wstring& key, const std::wstring& def) {
  // Only a successful load sets Fparsed, so a file that is missing now is looked for again on the
  // next call.
  if (!Fparsed) Fparsed = LoadFromFile(true, FCfgFile);
  return ReadValue(section, key, def);
}

bool TBaseConfigSection::SetParamsValue(const std::wstring& section, const std::wstring& key,
                                        const std::wstring& value) {
  // Loading has to come before the write: a JSON load clears FConfigItems and would drop a value
  // stored earlier.
  if (!Fparsed) Fparsed = LoadFromFile(false, FCfgFile);
  return WriteValue(section, key, value);
}

TMemoryRecord::TMemoryRecord(std::wstring file, IConfigFiles& files)
    : TBaseConfigSection(std::move(file), files) {
  // The JSON and INI kinds set their type in LoadFromFile instead, so ConfigType() gives CTERR for
  // them until the first access.
  FConfigType = CTMemory;
}

bool TJsonConfigSection::LoadFromFile(bool, const std::wstring& file) {
  if (!files_.FileExists(file)) return false;
  Clear();
  FConfigType = CTJson;
  std::wstring text;
  // An unreadable file counts as loaded and empty, so it is not tried again.
  if (!files_.ReadText(file, text)) return true;
  const auto json = text::ParseJsonText(text);
  if (!json || !json->is_object()) return true;  // not JSON: loaded, empty
  for (const auto& [section, members] : json->items()) {
    if (!members.is_object()) continue;
    for (const auto& [key, value] : members.items()) {
      // Macros are expanded once, at load time, so later macro changes do not reach these values.
      // Names that differ only in case share one entry, and the last one wins.
      TBaseConfigSection::WriteValue(text::Utf8ToWide(section), text::Utf8ToWide(key),
                                     files_.ExpandMacros(text::JsonText(value)));
    }
  }
  return true;
}

bool TIniConfigSection::LoadFromFile(bool, const std::wstring& file) {
  FConfigType = CTIni;
  // Nothing is cached here; the result only tells whether the file exists, and reads and writes go
  // ahead either way.
  return files_.FileExists(file);
}

std::wstring TIniConfigSection::ReadValue(const std::wstring& section, const std::wstring& key,
                                          const std::wstring& def) {
  if (section.empty() || key.empty() || !files_.FileExists(FCfgFile)) return def;
  // Whatever IniRead returns has its macros expanded, whereas the early return above hands back
  // def as it is.
  return files_.ExpandMacros(files_.IniRead(FCfgFile, section, key, def));
}

bool TIniConfigSection::WriteValue(const std::wstring& section, const std::wstring& key,
                                   const std::wstring& value) {
  if (section.empty() || key.empty()) return false;
  return files_.IniWrite(FCfgFile, section, key, value);
}

bool TConfigsManage::AppendConfig(const std::wstring& name, const std::wstring& file) {
  if (FConfigs.count(name)) return false;
  // Searching for separators along with the dot keeps a dot in a folder name from passing as an
  // extension: in "D:\a.cfg\data" the last match is the backslash, so the kind is memory.
  const size_t dot = file.find_last_of(L".\\/:");
  const std::wstring ext =
      dot != std::wstring::npos && file[dot] == L'.' ? text::LowerText(file.substr(dot)) : L"";
  std::unique_ptr<TBaseConfigSection> config;
  if (ext == L".cfg") {
    config = std::make_unique<TJsonConfigSection>(file, files_);
  } else if (ext == L".ini") {
    config = std::make_unique<TIniConfigSection>(file, files_);
  } else {
    config = std::make_unique<TMemoryRecord>(file, files_);
  }
  FConfigs.emplace(name, std::move(config));
  return true;
}

TBaseConfigSection* TConfigsManage::GetConfig(const std::wstring& name) const {
  const auto it = FConfigs.find(name);
  // The store keeps ownership; the pointer stays valid while other configurations are added, until
  // Clear or the store's end.
  return it == FConfigs.end() ? nullptr : it->second.get();
}

TBaseConfigSection* TConfigsManage::GetConfigEx(const std::wstring& name) {
  if (auto* c = GetConfig(name)) return c;
  // An empty file name has no extension, which selects the memory kind.
  AppendConfig(name, L"");
  return GetConfig(name);
}

std::wstring ResolveConfigReference(TConfigsManage& store, const std::wstring& reference,
                                    const std::wstring& def, wchar_t delimiter,
                                    std::wstring* error) {
  const auto pieces = SplitReference(reference, delimiter);
  // With a comma as delimiter, "app,main,url" means key url in section main of configuration app.
  // error may be null and is left untouched on success, so a caller that tests it must empty it
  // first.
  if (pieces.size() != 3) {
    if (error) *error = L"获取动态参数" + reference + L"异常：参数必须是三项";
    return {};
  }
  TBaseConfigSection* config = store.GetConfig(pieces[0]);
  if (!config) {
    if (error) *error = L"获取动态参数" + reference + L"异常：未找到配置项" + pieces[0];
    return {};
  }
  return config->GetParamsValue(pieces[1], pieces[2], def);
}

}  // namespace rules

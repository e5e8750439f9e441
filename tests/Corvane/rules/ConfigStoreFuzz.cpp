// The named configurations on what pages and configuration files give them: a JSON file's text,
// and the section, key and value of a page's SetControlParams. In each kind (JSON file, INI file,
// memory) a value written reads back (an INI value with its macros expanded; JSON and memory
// sections and keys in any case), a reference "configuration,section,key" written with quotes
// names the value a direct read gives, and the INI kind never hands the system an empty section
// or key (that would list, or on writing delete, the file's sections).
// Input: JSON file text NUL section NUL key NUL value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FakeConfigFiles.h"
#include "fuzzinput/FuzzInput.h"
#include "rules/ConfigStore.h"

namespace {

class GuardedFiles : public FakeConfigFiles {
 public:
  std::wstring IniRead(const std::wstring& file, const std::wstring& section,
                       const std::wstring& key, const std::wstring& def) override {
    if (section.empty() || key.empty()) __builtin_trap();
    return FakeConfigFiles::IniRead(file, section, key, def);
  }
  bool IniWrite(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                const std::wstring& value) override {
    if (section.empty() || key.empty()) __builtin_trap();
    return FakeConfigFiles::IniWrite(file, section, key, value);
  }
};

// A reference piece as written: in double quotes, a double quote doubled.
std::wstring Quoted(const std::wstring& piece) {
  std::wstring out = L"\"";
  for (wchar_t c : piece) out += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
  return out + L"\"";
}

// A reference keeps a piece as it is when it is not empty and has no blank (a character up to
// ' ') at either end.
bool KeptWhole(const std::wstring& piece) {
  return !piece.empty() && piece.front() > L' ' && piece.back() > L' ';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pieces = fuzzinput::WidePieces(data, size, 4);
  const std::wstring &section = pieces[1], &key = pieces[2], &value = pieces[3];
  GuardedFiles files;
  files.texts[L"j.cfg"] = pieces[0];
  files.inis[L"i.ini"];
  rules::TConfigsManage store(files);
  store.AppendConfig(L"J", L"j.cfg");
  store.AppendConfig(L"I", L"i.ini");
  store.AppendConfig(L"M", L"m");

  const std::wstring def = L"\x01unset";
  for (const wchar_t* name : {L"J", L"I", L"M"}) {
    rules::TBaseConfigSection* config = store.GetConfig(name);
    const bool ini = name == std::wstring_view(L"I");
    if (KeptWhole(section) && KeptWhole(key)) {
      const std::wstring reference = Quoted(name) + L"," + Quoted(section) + L"," + Quoted(key);
      if (rules::ResolveConfigReference(store, reference, def, L',', nullptr) !=
          config->GetParamsValue(section, key, def))
        __builtin_trap();
    }
    const bool written = config->SetParamsValue(section, key, value);
    if (written != (!ini || (!section.empty() && !key.empty()))) __builtin_trap();
    if (!written) continue;
    if (config->GetParamsValue(section, key, def) != (ini ? files.ExpandMacros(value) : value))
      __builtin_trap();
    if (!ini && config->GetParamsValue(fuzzinput::AsciiCaseSwapped(section),
                                       fuzzinput::AsciiCaseSwapped(key), def) != value)
      __builtin_trap();
  }
  return 0;
}

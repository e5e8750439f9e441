// The IniFiles unit: TIniFile on the system's profile routines (the file is read and written at
// each call, as the system does it; a name without a folder lies in the Windows folder). Texts are
// ANSI in the script. A value that cannot be written ends the script with "Unable to write to X".
// Main thread only.
#include <windows.h>

#include "Win/Ansi.h"
#include "script/Classes.h"
#include "script/Convert.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

class IniFileObject final : public script::Object {
 public:
  // `name` has been moved from by the time wideName is made, so wideName is built from fileName.
  // This relies on fileName being declared first, since members are initialised in the order of
  // their declaration.
  IniFileObject(const script::HostClass* cls, std::string name)
      : Object(cls), fileName(std::move(name)), wideName(win::AnsiToWide(fileName)) {}
  std::string fileName;
  std::wstring wideName;
};

IniFileObject& Self(script::NativeArgs& a) { return a.Self<IniFileObject>(); }

// GetPrivateProfileStringW into a buffer that grows until the answer fits. A null section or key
// asks for the names (zero-separated).
std::wstring Profile(const IniFileObject& ini, const wchar_t* section, const wchar_t* key,
                     const wchar_t* fallback) {
  std::wstring buffer(1024, L'\0');
  for (;;) {
    const DWORD n =
        ::GetPrivateProfileStringW(section, key, fallback, buffer.data(),
                                   static_cast<DWORD>(buffer.size()), ini.wideName.c_str());
    const bool list = !section || !key;
    // A cut answer is reported as the buffer size less 1, or less 2 for a list, which ends in two
    // zeros. With 1024 characters, 1023 (or 1022 for a list) therefore means "perhaps cut" and the
    // next try has 4096. A value that just fits costs one more round and no harm. Growth stops at
    // 1 << 24 characters, where the answer is taken as it is, even if cut.
    if (n < buffer.size() - (list ? 2 : 1) || buffer.size() >= (1u << 24)) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(buffer.size() * 4);
  }
}

std::string ReadString(const IniFileObject& ini, const std::string& section, const std::string& key,
                       const std::string& fallback) {
  // The converted texts are temporaries that live until the whole expression ends, so the pointers
  // stay valid during the call to Profile.
  return win::WideToAnsi(Profile(ini, win::AnsiToWide(section).c_str(),
                                 win::AnsiToWide(key).c_str(), win::AnsiToWide(fallback).c_str()));
}

// Null pointers delete: a null value removes the key, and a null key removes the whole section.
// DeleteKey and EraseSection rely on this.
void Write(const IniFileObject& ini, const wchar_t* section, const wchar_t* key,
           const wchar_t* value) {
  if (!::WritePrivateProfileStringW(section, key, value, ini.wideName.c_str())) {
    throw script::Error("Unable to write to " + ini.fileName);
  }
}

void WriteString(const IniFileObject& ini, const std::string& section, const std::string& key,
                 const std::string& value) {
  Write(ini, win::AnsiToWide(section).c_str(), win::AnsiToWide(key).c_str(),
        win::AnsiToWide(value).c_str());
}

// The zero-separated names of a list answer.
std::vector<std::string> Names(const std::wstring& names) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < names.size();) {
    // The last name may lack its closing zero; the end of the text then stands in for it. For A,
    // zero, BC, zero (5 characters) the pieces are 0..1 and 2..4, and the loop ends at 5. Empty
    // pieces are skipped.
    const std::size_t end = std::min(names.find(L'\0', at), names.size());
    if (end > at) out.push_back(win::WideToAnsi(names.substr(at, end - at)));
    at = end + 1;
  }
  return out;
}

// The keys of a section (or, for a null section, the sections).
std::vector<std::string> SectionNames(const IniFileObject& ini, const std::string* section) {
  // The pointer tells "no section given" from a section with an empty name: only a null one asks
  // the system for the list of sections. `wide` is a named variable because its characters must
  // last through the call.
  const std::wstring wide = section ? win::AnsiToWide(*section) : std::wstring();
  return Names(Profile(ini, section ? wide.c_str() : nullptr, nullptr, L""));
}

}  // namespace

void DeclareIniFiles(script::Environment& env) {
  env.AddUnit("IniFiles");
  script::HostClass& ini = env.AddClass("TIniFile", env.ObjectClass());
  const script::HostClass* iniClass = &ini;
  env.AddMethod(ini, "constructor Create(FileName: string)", [iniClass](script::NativeArgs& a) {
    // Only the name is stored and the file is not touched, so a missing file is no error here.
    a.Result().SetObj(std::make_shared<IniFileObject>(iniClass, a.Str(0)));
  });
  // The name has no setter: wideName, which the calls use, is made from it once in the
  // constructor.
  env.AddProperty(
      ini, "property FileName: string",
      [](script::NativeArgs& a) { a.Result().SetStr(Self(a).fileName); }, nullptr);
  env.AddMethod(ini, "function ReadString(Section, Ident, Default: string): string",
                [](script::NativeArgs& a) {
                  a.Result().SetStr(ReadString(Self(a), a.Str(0), a.Str(1), a.Str(2)));
                });
  env.AddMethod(ini, "procedure WriteString(Section, Ident, Value: string)",
                [](script::NativeArgs& a) { WriteString(Self(a), a.Str(0), a.Str(1), a.Str(2)); });
  // Numbers as text, decimal or $hex; another text reads as the default.
  env.AddMethod(ini, "function ReadInteger(Section, Ident: string; Default: Integer): Integer",
                [](script::NativeArgs& a) {
                  const auto v = script::ParseInteger(ReadString(Self(a), a.Str(0), a.Str(1), ""));
                  // A number outside 32 bits, such as 3000000000, gives the default rather than a
                  // cut value.
                  a.Result().SetInt(v && *v >= INT32_MIN && *v <= INT32_MAX ? *v : a.Int(2));
                });
  env.AddMethod(ini, "procedure WriteInteger(Section, Ident: string; Value: Integer)",
                [](script::NativeArgs& a) {
                  WriteString(Self(a), a.Str(0), a.Str(1), std::to_string(a.Int(2)));
                });
  env.AddMethod(ini, "function ReadBool(Section, Ident: string; Default: Boolean): Boolean",
                [](script::NativeArgs& a) {
                  const auto v = script::ParseInteger(ReadString(Self(a), a.Str(0), a.Str(1), ""));
                  // Every number but 0 reads as True, so 2 and -1 do as well; a text that is no
                  // number gives the default.
                  a.Result().SetBool(v ? *v != 0 : a.Int(2) != 0);
                });
  env.AddMethod(ini, "procedure WriteBool(Section, Ident: string; Value: Boolean)",
                [](script::NativeArgs& a) {
                  WriteString(Self(a), a.Str(0), a.Str(1), a.Int(2) ? "1" : "0");
                });
  env.AddMethod(ini, "function SectionExists(Section: string): Boolean", [](script::NativeArgs& a) {
    // A section counts as existing only if it has at least one key: a bare header without keys
    // yields an empty list and so False.
    a.Result().SetBool(!SectionNames(Self(a), &a.Str(0)).empty());
  });
  env.AddMethod(ini, "function ValueExists(Section, Ident: string): Boolean",
                [](script::NativeArgs& a) {
                  bool found = false;
                  // Looks through the key names instead of reading the value, so a key with an
                  // empty value still counts as present. Case is ignored in the comparison.
                  for (const std::string& name : SectionNames(Self(a), &a.Str(0))) {
                    found |= win::AnsiEqualsNoCase(name, a.Str(1));
                  }
                  a.Result().SetBool(found);
                });
  env.AddMethod(ini, "procedure DeleteKey(Section, Ident: string)", [](script::NativeArgs& a) {
    Write(Self(a), win::AnsiToWide(a.Str(0)).c_str(), win::AnsiToWide(a.Str(1)).c_str(), nullptr);
  });
  env.AddMethod(ini, "procedure EraseSection(Section: string)", [](script::NativeArgs& a) {
    Write(Self(a), win::AnsiToWide(a.Str(0)).c_str(), nullptr, nullptr);
  });
  env.AddMethod(ini, "procedure ReadSection(Section: string; Strings: TStrings)",
                [](script::NativeArgs& a) {
                  script::FillStrings(script::StringsArg(a, 1), SectionNames(Self(a), &a.Str(0)));
                });
  env.AddMethod(ini, "procedure ReadSections(Strings: TStrings)", [](script::NativeArgs& a) {
    script::FillStrings(script::StringsArg(a, 0), SectionNames(Self(a), nullptr));
  });
  env.AddMethod(ini, "procedure ReadSectionValues(Section: string; Strings: TStrings)",
                [](script::NativeArgs& a) {
                  std::vector<std::string> lines = SectionNames(Self(a), &a.Str(0));
                  for (std::string& name : lines) {
                    // The value is read with the bare key name before anything is appended to it,
                    // so a key Size with the value 5 becomes Size=5. Each key costs one more
                    // profile read, and two keys of the same name both show the value that the
                    // lookup by name finds.
                    name += "=" + ReadString(Self(a), a.Str(0), name, "");
                  }
                  script::FillStrings(script::StringsArg(a, 1), lines);
                });
  // The system may keep profile writes in memory: this writes them to the file.
  env.AddMethod(ini, "procedure UpdateFile", [](script::NativeArgs& a) {
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, Self(a).wideName.c_str());
  });
}

}  // namespace scripthost

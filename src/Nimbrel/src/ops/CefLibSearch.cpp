// Where an installed engine library of a version lies.
#include <vector>

#include "Json/JsonIntf.h"
#include "NativeMethod.h"
#include "OsTools/DiskInfo.h"
#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/ModulePath.h"

namespace nimbrel::ops {
namespace {

// Only this engine version is looked for beside other programs.
constexpr wchar_t kSharedEngineVersion[] = L"3.1650";
// Section key lists of the update service's file are short.
constexpr DWORD kKeyListChars = 65536;

// The engine library in the folder of the program, or "".
std::wstring BesideProgram(const std::wstring& program) {
  if (program.empty()) return L"";
  const std::wstring library = text::FolderOf(program) + L"CefLib\\libcef.dll";
  return win::FileExists(library) ? library : L"";
}

// The programs the usage keeper recorded ("exe" of each element), in order.
std::vector<std::wstring> KeeperPrograms(const std::wstring& file) {
  std::vector<std::wstring> programs;
  if (!win::FileExists(file)) return programs;
  try {
    json::IJsonArrayPtr products = json::JsonArrayFromFile(file);
    for (int i = 0; i < products->Count(); ++i) {
      json::IJsonValuePtr item = products->Items(i);
      if (item->Kind() != json::jvObject) continue;
      if (json::IJsonValuePtr exe = item->AsObject()->Values(L"exe")) {
        programs.push_back(exe->AsString());
      }
    }
  } catch (const std::exception&) {
    // An unreadable record: the next source.
  }
  return programs;
}

// The keys of the section, in file order (the update service names programs by path).
std::vector<std::wstring> SectionKeys(const std::wstring& file, const wchar_t* section) {
  std::vector<std::wstring> keys;
  if (!win::FileExists(file)) return keys;
  std::vector<wchar_t> buffer(kKeyListChars);
  const DWORD n = ::GetPrivateProfileStringW(section, nullptr, L"", buffer.data(),
                                             DWORD(buffer.size()), file.c_str());
  for (DWORD i = 0; i < n;) {
    std::wstring key(buffer.data() + i);
    i += DWORD(key.size()) + 1;
    if (!key.empty()) keys.push_back(key);
  }
  return keys;
}

}  // namespace

std::wstring TNativeMethod::FindCefLib(const std::wstring& version) {
  const std::wstring drive = win::AnsiToWide(ostools::SystemDriveEnv());
  const std::wstring installed =
      drive + L"\\Tamberk\\CommonFiles\\Ceflib\\" + version + L"\\libcef.dll";
  if (win::FileExists(installed)) return installed;
  if (version != kSharedEngineVersion) return L"";
  const std::wstring shared = drive + L"\\Tamberk\\ZQEnvUpdate\\";
  for (const std::wstring& program : KeeperPrograms(shared + L"KQbgupKeeper.cfg")) {
    if (std::wstring found = BesideProgram(program); !found.empty()) return found;
  }
  for (const std::wstring& program : SectionKeys(shared + L"ZQService.cfg", L"ZQUpdateInfo")) {
    if (std::wstring found = BesideProgram(program); !found.empty()) return found;
  }
  return L"";
}

}  // namespace nimbrel::ops

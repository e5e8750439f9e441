// A page script's everyday work through the framework's script host: fill a TStringList with
// 2,000 name=value lines, sort it, write the first 200 values into the registry under
// HKEY_CURRENT_USER with TRegistry, read them back and delete the key. The baseline does the same
// in C++ against the Win32 API (std::vector, std::sort as the string list sorts, RegCreateKeyExW,
// RegSetValueExW, RegQueryValueExW, RegDeleteTreeW). The script is compiled once, outside the
// clock (pages compile a script once and run it, or call into it, many times); each run executes
// it. Every run is checked: both sides read back the same values and leave no key behind. The
// figure is a time ratio (below 1: the script is faster); it is reported, no target.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/AlternatingRuns.h"
#include "forms/Seams.h"
#include "scripthost/PSScriptMgnt.h"

namespace {

constexpr int kPairs = 7;
constexpr int kLines = 2000;
constexpr int kValues = 200;
constexpr wchar_t kKey[] = L"Software\\CorvaneScriptBench";

const char kScript[] = R"(
var l: TStringList; r: TRegistry; i: Integer; total: Integer;
begin
  l := TStringList.Create;
  for i := 1 to 2000 do l.Add('key' + IntToStr(i) + '=' + IntToStr(i * 7));
  l.Sort;
  r := TRegistry.Create;
  r.RootKey := HKEY_CURRENT_USER;
  r.OpenKey('\Software\CorvaneScriptBench', True);
  for i := 0 to 199 do r.WriteString(l.Names[i], l.ValueFromIndex[i]);
  total := 0;
  for i := 0 to 199 do total := total + Length(r.ReadString(l.Names[i]));
  r.CloseKey;
  r.DeleteKey('\Software\CorvaneScriptBench');
  r.Free;
  l.Free;
  ShowMessage(IntToStr(total));
end.
)";

bool KeyExists() {
  HKEY h = nullptr;
  const bool exists = ::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &h) == ERROR_SUCCESS;
  if (h) ::RegCloseKey(h);
  return exists;
}

int NativeWork() {
  std::vector<std::string> lines;
  for (int i = 1; i <= kLines; ++i) {
    lines.push_back("key" + std::to_string(i) + "=" + std::to_string(i * 7));
  }
  // As the string list sorts: bytes, ASCII letters without regard to case.
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  std::sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
          return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
        });
  });
  HKEY key = nullptr;
  ::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  auto wide = [](const std::string& s) { return std::wstring(s.begin(), s.end()); };
  for (int i = 0; i < kValues; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const std::size_t eq = line.find('=');
    const std::wstring name = wide(line.substr(0, eq)), value = wide(line.substr(eq + 1));
    ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  int total = 0;
  for (int i = 0; i < kValues; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const std::wstring name = wide(line.substr(0, line.find('=')));
    wchar_t value[64];
    DWORD size = sizeof value;
    if (::RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                           &size) == ERROR_SUCCESS) {
      total += static_cast<int>(size / sizeof(wchar_t)) - 1;
    }
  }
  ::RegCloseKey(key);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  return total;
}

}  // namespace

int main() {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  scripthost::TPSScriptMgnt manager(nullptr);
  manager.SetScript({kScript});
  if (!manager.Compile()) {
    std::printf("scripthost_bench: %s\n", manager.sMessage().c_str());
    return 1;
  }
  // ShowMessage answers through the forms layer's message box: the run's check reads it.
  std::string shown;
  const int expected = NativeWork();
  int native = 0;
  forms::ScopedMessageBoxHandler boxes(
      [&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        shown.assign(text.begin(), text.end());
        return IDOK;
      });
  const bench::Side script{[&] { shown.clear(); },
                           [&] { return bench::TimeIt([&] { manager.Execute(); }); },
                           [&]() -> std::string {
                             if (shown != std::to_string(expected)) return "script read " + shown;
                             return KeyExists() ? "the script left its key" : "";
                           }};
  const bench::Side baseline{nullptr, [&] { return bench::TimeIt([&] { native = NativeWork(); }); },
                             [&]() -> std::string {
                               if (native != expected) return "native read another total";
                               return KeyExists() ? "the baseline left its key" : "";
                             }};
  const bool ok = bench::Report("scripthost_stringlist_registry_vs_win32",
                                bench::RunAlternating(kPairs, script, baseline), bench::kTime, "",
                                "values read back, key deleted");
  return ok ? 0 : 1;
}

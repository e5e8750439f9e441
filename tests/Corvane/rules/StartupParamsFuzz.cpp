// The framework's start-up merge on a command line, a program INI file and a window title that
// any caller may give. The split of a command line reads back the same from its arguments written
// back quoted; a title set into the window options with the KvList writer is the title the merge
// keeps; an index page keeps no "%20"; and the merged record always has its frame code, title,
// version, status text and a well-formed office code, and never a tab mode without page control.
// Input: command line NUL INI lines ("key=value") NUL title.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Text/KvList.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "fuzzinput/FuzzInput.h"
#include "rules/StartupParams.h"

namespace {

// Every "%20" replaced by a blank, from left to right.
std::wstring BlanksUnescaped(const std::wstring& url) {
  std::wstring out;
  for (std::size_t i = 0; i < url.size();) {
    if (url.compare(i, 3, L"%20") == 0) {
      out += L' ';
      i += 3;
    } else {
      out += url[i++];
    }
  }
  return out;
}

// An INI file's [system] section as "key=value" lines; keys without regard to case.
std::map<std::wstring, std::wstring> IniLines(const std::wstring& text) {
  std::map<std::wstring, std::wstring> values;
  for (const std::wstring_view line : text::SplitOn(text, L'\n')) {
    const std::size_t eq = line.find(L'=');
    if (eq != std::wstring_view::npos)
      values.emplace(text::LowerText(line.substr(0, eq)), std::wstring(line.substr(eq + 1)));
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto pieces = fuzzinput::WidePieces(data, size, 3);
  const std::wstring& title = pieces[2];

  const std::vector<std::wstring> args = rules::SplitCommandLine(pieces[0]);
  for (const std::wstring& arg : args)
    if (arg.find(L'"') != std::wstring::npos) __builtin_trap();
  if (rules::SplitCommandLine(fuzzinput::QuotedLine(args)) != args) __builtin_trap();

  std::vector<std::wstring> params(args.begin() + (args.empty() ? 0 : 1), args.end());
  const bool windowOptions = params.size() == 3;
  const bool plainTitle = !title.empty() && title.find(L"&eq%") == std::wstring::npos &&
                          title.find(L"&lim%") == std::wstring::npos;
  if (windowOptions) {
    params[2] = text::Utf8ToWide(
        text::SetKvValue(text::WideToUtf8(params[2]), "Title", text::WideToUtf8(title)));
  }

  const auto ini = IniLines(pieces[1]);
  rules::TControlParams p;
  rules::SetStartupDefaults(p);
  rules::ApplyTwoArgumentForm(p, params);
  rules::ApplyProgramIni(p, [&](std::wstring_view key, std::wstring_view def) {
    const auto it = ini.find(text::LowerText(key));
    return it == ini.end() ? std::wstring(def) : it->second;
  });
  rules::ApplyCommandLine(p, params);
  if (windowOptions) {
    if (!p.bOpenAlony || p.surl != BlanksUnescaped(params[1])) __builtin_trap();
    if (plainTitle && p.sGlobalTitle != title) __builtin_trap();
  }
  rules::FinishStartupParams(p);

  if (p.gsFrameCode.empty() || p.sGlobalTitle.empty() || p.version.empty() ||
      p.FormParam.statusInfo.empty())
    __builtin_trap();
  if (p.FormParam.bHidePageControl && p.aOpenMode == rules::OSInTAB) __builtin_trap();
  if (p.gUseMutex != !p.TamberkClassRoomMutex.empty()) __builtin_trap();
  // The office code: "1", the area code's first ten characters, then "0" up to 11 characters.
  const std::wstring office = rules::GetAreaOfficeCode(p.AreaCode);
  const std::wstring area = p.AreaCode.substr(0, 10);
  if (office.size() != 11 || office[0] != L'1' || office.compare(1, area.size(), area) != 0 ||
      office.find_first_not_of(L'0', 1 + area.size()) != std::wstring::npos)
    __builtin_trap();
  return 0;
}

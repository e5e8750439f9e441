// The main program's readers of what other programs give it at start-up, on arbitrary texts:
//  - the command line: the joined test and the per-argument flag agree, and the hand-over's
//    parameters still ask for the sibling mode exactly when the arguments did;
//  - the environment and taxpayer files: a value written into a file reads back trimmed (the
//    default for an empty one), and any text reads as the default or a trimmed value;
//  - version texts: a version read writes back to a text that reads the same, and versions order;
//  - the message filter: its answer does not follow the case of the type or the discard flag,
//    and a cancelled or discarded message never reaches a page.
// Input: six texts separated by NUL; each reader takes the ones it needs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Text/JsonMembers.h"
#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "fuzzinput/FuzzInput.h"
#include "logic/CommandLineRules.h"
#include "logic/EnviParamsRules.h"
#include "logic/MessageFilterRules.h"
#include "logic/TaxpayerRules.h"
#include "logic/VersionRules.h"

namespace {

using namespace velmont::logic;

std::wstring JsonFile(const text::ojson& document) { return text::Utf8ToWide(document.dump()); }

void CheckCommandLine(const std::vector<std::wstring>& args, const std::wstring& extra) {
  if (JoinedArgsAskQov(args) != ReadStartFlags(args).runInQov) __builtin_trap();
  // The program the hand-over starts splits its command line at blanks.
  const std::wstring handOff = HandOffParameters(args, extra);
  std::vector<std::wstring> started;
  for (const std::wstring_view piece : text::SplitOn(handOff, L' ')) started.emplace_back(piece);
  std::vector<std::wstring> given = args;
  given.push_back(extra);
  if (ReadStartFlags(started).runInQov != JoinedArgsAskQov(given)) __builtin_trap();
}

void CheckFiles(const std::wstring& anyText, const std::wstring& section, const std::wstring& key,
                const std::wstring& value) {
  const std::wstring def = L"\x01unset";
  const std::wstring read = ReadEnviParamsValue(anyText, section, key, def);
  if (read != def && (read.empty() || text::TrimControl(read) != read)) __builtin_trap();
  IsQovHandOffEnvironment(anyText);
  TaxpayerFileNamesATaxpayer(anyText);
  if (ChooseAppId(L"", anyText).empty()) __builtin_trap();

  const std::string u8value = text::WideToUtf8(value);
  const std::wstring trimmed = text::TrimControl(value);
  text::ojson envi;
  envi[text::WideToUtf8(section)][text::WideToUtf8(key)] = u8value;
  const std::wstring written = JsonFile(envi);
  if (ReadEnviParamsValue(written, section, key, def) != (trimmed.empty() ? def : trimmed) ||
      ReadEnviParamsValue(written, fuzzinput::AsciiCaseSwapped(section),
                          fuzzinput::AsciiCaseSwapped(key),
                          def) != ReadEnviParamsValue(written, section, key, def))
    __builtin_trap();

  text::ojson taxpayers;
  taxpayers["taxpayers"] = text::ojson::array({text::ojson{{"nsrsbh", u8value}}});
  if (TaxpayerFileNamesATaxpayer(JsonFile(taxpayers)) == trimmed.empty()) __builtin_trap();
}

void CheckVersions(const std::wstring& a, const std::wstring& b) {
  const auto va = ParseVersionTriplet(a);
  const auto vb = ParseVersionTriplet(b);
  if (va) {
    const std::wstring written = L"V" + std::to_wstring(va->major) + L"." +
                                 std::to_wstring(va->minor) + L"." + std::to_wstring(va->patch);
    if (ParseVersionTriplet(written) != va || !VersionAtLeast(*va, *va)) __builtin_trap();
  }
  if (va && vb && !VersionAtLeast(*va, *vb) && !VersionAtLeast(*vb, *va)) __builtin_trap();
}

void CheckMessage(const std::wstring& type, const std::wstring& discard, const std::wstring& expire,
                  const std::wstring& now) {
  auto keep = [&](const std::wstring& t, const std::wstring& d) {
    return KeepMessage(
        [&](const wchar_t* name) {
          const std::wstring_view n(name);
          return n == L"bizType" ? t : n == L"isDiscard" ? d : n == L"expireTime" ? expire : L"";
        },
        now);
  };
  const bool kept = keep(type, discard);
  if (kept != keep(fuzzinput::AsciiCaseSwapped(type), fuzzinput::AsciiCaseSwapped(discard)))
    __builtin_trap();
  if (kept && text::WideEqualsNoCase(type, L"xms.cancel")) __builtin_trap();
  if (kept && text::WideEqualsNoCase(discard, L"true") &&
      (text::WideEqualsNoCase(type, L"xctp") || text::WideEqualsNoCase(type, L"000000_ZYTZ")))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto p = fuzzinput::WidePieces(data, size, 6);
  CheckCommandLine({p[0], p[1], p[2]}, p[3]);
  CheckFiles(p[5], p[0], p[1], p[2]);
  CheckVersions(p[0], p[1]);
  CheckMessage(p[0], p[1], p[2], p[3]);
  return 0;
}

// The command texts the process and registry operations build from what a page gives them:
//  - a registry value text "0x<hex>" reads as a DWORD that writes back to a text reading the same,
//    and only such a text reads as one;
//  - a restart command, when one is made, holds no character the command processor would expand
//    or split at (no "%", "!" or control character) and exactly the double quotes it puts around
//    the program, its arguments and the empty window title, and the program it starts reads
//    back its arguments from the command line it is given;
//  - a program quoted for a command line stands whole at its start.
// Input: registry text NUL program NUL parameters NUL argument NUL argument.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "Text/ValueText.h"
#include "fuzzinput/FuzzInput.h"
#include "machine/CommandTexts.h"

using namespace nimbrel::machine;

namespace {

void CheckRegistryText(const std::wstring& t) {
  const auto dword = RegDwordFromText(t);
  if (dword.has_value() != (t.size() > 2 && t.compare(0, 2, L"0x") == 0)) __builtin_trap();
  if (!dword) return;
  wchar_t written[16];
  std::swprintf(written, 16, L"0x%X", unsigned(*dword));
  if (RegDwordFromText(written) != dword) __builtin_trap();
}

// The arguments of a command line as the system's splitter (CommandLineToArgvW) and the C
// runtime read them: the program up to its closing quote; then blanks separate, double quotes
// group, backslashes are literal unless a double quote follows them (2n backslashes and a quote:
// n backslashes and a grouping quote; 2n + 1: n backslashes and a literal quote), and inside
// quotes "" is a literal quote.
std::vector<std::wstring> ArgvOf(std::wstring_view line) {
  std::vector<std::wstring> argv;
  std::size_t i = 0;
  if (line.empty() || line[0] != L'"') return argv;
  const std::size_t close = line.find(L'"', 1);
  argv.emplace_back(line.substr(1, close - 1));
  i = close == std::wstring_view::npos ? line.size() : close + 1;
  for (;;) {
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    if (i >= line.size()) return argv;
    std::wstring arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != L' ' && line[i] != L'\t'))) {
      if (line[i] == L'\\') {
        std::size_t n = 0;
        while (i < line.size() && line[i] == L'\\') ++n, ++i;
        const bool quoteNext = i < line.size() && line[i] == L'"';
        arg.append(quoteNext ? n / 2 : n, L'\\');
        if (quoteNext && n % 2 == 1) arg += line[i++];
      } else if (line[i] == L'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
          arg += L'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    argv.push_back(std::move(arg));
  }
}

void CheckRestart(std::uint32_t processId, const std::wstring& program,
                  const std::vector<std::wstring>& arguments) {
  const auto line = RestartParameters(processId, program, arguments);
  if (!line) return;
  for (wchar_t c : *line)
    if (c == L'%' || c == L'!' || c < L' ') __builtin_trap();
  const auto quotes = std::count(line->begin(), line->end(), L'"');
  if (std::size_t(quotes) != 4 + 2 * arguments.size()) __builtin_trap();
  // The command processor hands what follows "start" and the empty title to the program.
  static constexpr std::wstring_view kStart = L" & start \"\" ";
  const std::size_t at = line->find(kStart);
  if (at == std::wstring::npos) __builtin_trap();
  std::vector<std::wstring> expected = {program};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  if (ArgvOf(std::wstring_view(*line).substr(at + kStart.size())) != expected) __builtin_trap();
}

void CheckQuotedProgram(const std::wstring& program, const std::wstring& parameters) {
  const std::wstring line = QuotedCommandLine(program, parameters);
  const std::wstring trimmed = text::TrimControl(program);
  if (line.empty() || line.front() != L'"') __builtin_trap();
  if (trimmed.find(L'"') == std::wstring::npos &&
      line.compare(0, trimmed.size() + 3, L"\"" + trimmed + L"\" ") != 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto p = fuzzinput::WidePieces(data, size, 5);
  CheckRegistryText(p[0]);
  CheckRestart(std::uint32_t(size * 2654435761u), p[1], {p[3], p[4]});
  CheckRestart(7, p[1], {});
  CheckQuotedProgram(p[1], p[2]);
  return 0;
}

#include "CommandTexts.h"

#include "Text/Utf.h"
#include "Text/ValueText.h"

namespace nimbrel::machine {
namespace {

bool SafeInQuotes(const std::wstring& text) {
  for (wchar_t c : text) {
    if (c == L'"' || c == L'%' || c == L'!' || c < L' ') return false;
  }
  return true;
}

// An argument in double quotes as the started program's runtime reads it back: the backslashes
// before the closing quote are doubled, else they would escape it and the argument would run on
// into the next one ("C:\Data\" is a folder, not the start of a longer argument).
std::wstring QuotedArgument(const std::wstring& text) {
  const std::size_t trailing = text.size() - (text.find_last_not_of(L'\\') + 1);
  return L"\"" + text + std::wstring(trailing, L'\\') + L"\"";
}

}  // namespace

std::wstring QuotedCommandLine(const std::wstring& program, const std::wstring& parameters) {
  const std::wstring trimmed = text::TrimControl(program);
  std::wstring line =
      !trimmed.empty() && trimmed.front() == L'"' ? trimmed : L"\"" + trimmed + L"\"";
  line += L' ';
  line += text::TrimControl(parameters);
  return line;
}

std::optional<std::wstring> RestartParameters(std::uint32_t processId, const std::wstring& program,
                                              const std::vector<std::wstring>& arguments) {
  if (program.empty() || !SafeInQuotes(program)) return std::nullopt;
  std::wstring line =
      L"/c taskkill /f /PID " + std::to_wstring(processId) + L" & start \"\" \"" + program + L"\"";
  for (const std::wstring& argument : arguments) {
    if (!SafeInQuotes(argument)) return std::nullopt;
    line += L' ';
    line += QuotedArgument(argument);
  }
  return line;
}

std::optional<std::uint32_t> RegDwordFromText(const std::wstring& text) {
  if (text.size() <= 2 || text.compare(0, 2, L"0x") != 0) return std::nullopt;
  std::uint64_t value = 0;
  for (size_t i = 2; i < text.size(); ++i) {
    const int digit = text::HexDigitValue(text[i]);
    if (digit < 0) return 0u;
    value = value * 16 + std::uint64_t(digit);
    if (value > 0xFFFFFFFFull) return 0u;
  }
  return std::uint32_t(value);
}

}  // namespace nimbrel::machine

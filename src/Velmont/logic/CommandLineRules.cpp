/*
 * Turns the start arguments into yes/no answers by plain substring tests, and builds the parameter
 * text for another start. ReadStartFlags and JoinedArgsAskQov look for the same word, one argument
 * by argument, the other in a single joined text. No state is shared, so the functions can be
 * called in any order.
 */
#include "logic/CommandLineRules.h"

#include "Text/ValueText.h"

namespace velmont::logic {
namespace {

bool Has(const std::wstring& lowered, const wchar_t* what) {
  return lowered.find(what) != std::wstring::npos;
}

}  // namespace

StartFlags ReadStartFlags(const std::vector<std::wstring>& args) {
  StartFlags flags;
  for (const std::wstring& arg : args) {
    const std::wstring tested = text::LowerText(L";" + arg + L";");
    // The first word wins inside one argument, but separate arguments can set both flags.
    if (Has(tested, L"runmode=qov")) {
      flags.runInQov = true;
    } else if (Has(tested, L"needopenhelp")) {
      flags.needOpenHelp = true;
    }
  }
  return flags;
}

bool IsBrowserSubProcess(const std::vector<std::wstring>& args) {
  // The empty test must come first: back() on an empty vector is undefined.
  return !args.empty() && args.back().find(L"prefetch:") != std::wstring::npos;
}

bool JoinedArgsAskQov(const std::vector<std::wstring>& args) {
  std::wstring joined;
  for (const std::wstring& arg : args) joined += arg + L";";
  return Has(text::LowerText(joined), L"runmode=qov");
}

std::wstring HandOffParameters(const std::vector<std::wstring>& args,
                               const std::wstring& extraCommand) {
  // The trailing blank plus the separator gives two blanks: {"a"} with extra "b" becomes
  // "LaunchedByQOV", two blanks, "a b".
  std::wstring params = L"LaunchedByQOV ";
  for (const std::wstring& arg : args) params += L" " + arg;
  if (!extraCommand.empty()) params += L" " + extraCommand;
  return params;
}

}  // namespace velmont::logic

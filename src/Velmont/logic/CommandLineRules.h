#pragma once
// What the main program reads from its command line. Each argument is tested as
// ";" + argument + ";" in lower case, so the tests are case-insensitive and match inside longer
// arguments. Pure code.
#include <string>
#include <vector>

namespace velmont::logic {

struct StartFlags {
  bool runInQov = false;      // "runmode=qov": sibling mode, allows the hand-over
  bool needOpenHelp = false;  // "needopenhelp", only in an argument without "runmode=qov"
};

// `args`: the arguments after the program name.
StartFlags ReadStartFlags(const std::vector<std::wstring>& args);

// The last argument contains "prefetch:": the program runs as a browser sub-process.
bool IsBrowserSubProcess(const std::vector<std::wstring>& args);

// The arguments joined, each followed by ";", in lower case, contain "runmode=qov".
bool JoinedArgsAskQov(const std::vector<std::wstring>& args);

// Parameters of the hand-over start: "LaunchedByQOV " followed by " " + argument for each of
// this program's arguments, then " " + the extra command when it is not empty.
std::wstring HandOffParameters(const std::vector<std::wstring>& args,
                               const std::wstring& extraCommand);

}  // namespace velmont::logic

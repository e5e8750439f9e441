#pragma once
// The program's entry: the browser sub-process mode, or the client's start-up in the
// framework's order (InitWebCore, UpdateApp, RegContext, InitMainForm, AppRun) with single
// instance, splash and hand-over. Main thread.
#include <string>
#include <vector>

namespace velmont::startup {

// Runs the program with its arguments (after the program name); the exit code.
int RunProgram(const std::vector<std::wstring>& args);

// The process's arguments after the program name.
std::vector<std::wstring> ProgramArguments();

}  // namespace velmont::startup

#pragma once
// Processes, the environment, libraries and the clipboard for the page methods. Main thread (the
// page handlers); ExecAndWait blocks it until the program ends.
#include <windows.h>

#include <cstdint>
#include <string>

namespace nimbrel::machine {

// A JSON array of the host process's command-line parameters (without the program).
std::wstring GetCommandLineParams();
std::wstring CurrentProcessFile();
std::wstring CurrentProcessFilename();
std::wstring CurrentProcessDir();   // without trailing backslash
std::wstring CurrentProcessPath();  // with trailing backslash
std::uint32_t CurrentProcessId();

// The id of the first process running that program (full path, any case); 0 when none.
std::uint32_t GetProcessID(const std::wstring& program);
// The program path of a process; "" when it cannot be opened.
std::wstring GetProcessFile(std::uint32_t processId);
// Ends the first process running that program; true when it was ended.
bool KillProcess(const std::wstring& program);

// Starts the program (quoted) with the parameters in a new console, in `folder` or else the
// program's own folder; whether the process was created.
bool CreateProcessOp(const std::wstring& program, const std::wstring& parameters,
                     const std::wstring& folder, int showMode);
// ShellExecute of the verb on the file (no owner window); true when the shell reports success.
bool ShellExecuteOp(const std::wstring& verb, const std::wstring& file,
                    const std::wstring& parameters, const std::wstring& folder, int showMode);
// Runs the program (elevated when it asks for it) and waits for its end; whether it started.
bool ExecAndWait(const std::wstring& program, const std::wstring& parameters, int showMode);
bool NeedAdminPrivileges(const std::wstring& program);
// Ends this process and starts its program again with the same parameters, through the command
// processor; returns at once. Does nothing (and traces why) when a parameter holds a character
// that the command processor would not take literally inside double quotes.
void Restart();

// The module handle of the loaded library as a 32-bit value (0 on failure).
std::int32_t LoadLibraryOp(const std::wstring& file);
// Frees a handle that LoadLibraryOp returned (once per load); false for any other value.
bool FreeLibraryOp(std::int32_t module);

bool EnvVarExists(const std::wstring& name);
std::wstring GetEnvVar(const std::wstring& name);
bool SetEnvVar(const std::wstring& name, const std::wstring& value);

// Puts the text (system code page) on the clipboard; true when it was placed.
bool CopyStrToClip(const std::wstring& text);

}  // namespace nimbrel::machine

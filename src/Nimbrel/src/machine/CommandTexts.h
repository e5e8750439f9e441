#pragma once
// Command lines that the process operations build for other programs. Pure.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel::machine {

// `program` quoted (unless it already is) so that a path with blanks starts that program and no
// shorter path can stand in for it, then one blank and the trimmed parameters.
std::wstring QuotedCommandLine(const std::wstring& program, const std::wstring& parameters);

// The parameters of "cmd.exe" that end the process `processId` and start `program` again with
// `arguments`, each in double quotes: "/c taskkill /f /PID <id> & start "" "<program>" "<a1>" ...";
// an argument's trailing backslashes are doubled, so the program reads back each argument.
// Nothing when a text holds a character that double quotes cannot make literal for the command
// processor (a double quote, "%" or "!" of variable expansion, a line break or another control
// character): such a command could run something else.
std::optional<std::wstring> RestartParameters(std::uint32_t processId, const std::wstring& program,
                                              const std::vector<std::wstring>& arguments);

// A registry value text "0x<hex>" longer than 2 characters is a DWORD: its value, or 0 when the
// hexadecimal text does not convert within 32 bits. Nothing for any other text.
std::optional<std::uint32_t> RegDwordFromText(const std::wstring& text);

}  // namespace nimbrel::machine

#pragma once
// What the JSON model needs from the system: the ANSI code page, files and the user locale's
// text comparison. Implemented for Windows (base_json_win) and natively (base_json_posix).
#include <string>
#include <string_view>

namespace json::jsonplatform {

// Conversions in the system's ANSI code page (natively: UTF-8).
std::wstring AnsiToWide(std::string_view bytes);
std::string WideToAnsi(std::wstring_view text);
// Whole-file read and create-or-overwrite; failures raise std::system_error.
std::string ReadFileBytes(const std::wstring& fileName);
void WriteFileBytes(const std::wstring& fileName, std::string_view bytes);
// String comparison of the user's default locale: below 0, 0 or above 0.
int CompareText(std::wstring_view a, std::wstring_view b, bool caseSensitive);

}  // namespace json::jsonplatform

#pragma once
// The call journal of the test doubles of outside modules: one line per call, fields joined by
// "|", written through the doubles' journal writer (Journal.h) to
// "<module folder>\<module base name>.journal.txt" (KQService.dll writes KQService.journal.txt
// beside itself), or to the file CORVANE_FAKE_JOURNAL names. Tests read the file to check which
// calls arrived, with which arguments, in which order. Any thread.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace fakes {

// The module that holds the caller's code (the fake DLL or program itself).
HMODULE ThisModule();
// Folder of this module with a trailing backslash.
std::wstring ModuleFolder();
// Base name of this module without extension ("KQService").
std::wstring ModuleBaseName();

// Appends one line: the fields joined by "|".
void Journal(std::initializer_list<std::wstring_view> fields);

// ANSI <-> wide in the system code page, for the ANSI exports of the doubles; UTF-8 <-> wide
// for the JSON the doubles read and write.
std::wstring FromAnsi(const char* text);
std::string ToAnsi(std::wstring_view text);
std::string Utf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// A file beside the module that scripts the double's answers ("KQAppRepo.records.ini").
std::wstring ScriptFile(std::wstring_view suffix);

}  // namespace fakes

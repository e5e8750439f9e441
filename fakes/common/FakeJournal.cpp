/*
 * Derives the script and journal names of a double from the path of the module this code is linked
 * into, and converts text between wide, ANSI and UTF-8. Journal joins its fields and leaves the
 * choice of file to JournalPath and the append to WriteJournal. Nothing is cached between calls.
 */
#include "FakeJournal.h"

#include <vector>

#include "Journal.h"

namespace fakes {
namespace {

std::string Narrow(std::wstring_view w, UINT codePage) {
  // A zero length makes the Windows conversion fail, so empty text returns early.
  if (w.empty()) return {};
  const int n =
      ::WideCharToMultiByte(codePage, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(n), '\0');
  ::WideCharToMultiByte(codePage, 0, w.data(), int(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring ModulePath() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(ThisModule(), buf.data(), DWORD(buf.size()));
    // A truncated path returns the full buffer size, so only a smaller n is complete; otherwise
    // 260 grows to 520, and so on.
    if (n < buf.size()) return std::wstring(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

// Looks the module up by this function's own address, without adding a reference to release.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

std::wstring ModuleFolder() {
  const std::wstring path = ModulePath();
  // Without a separator, npos + 1 wraps to 0 and the folder is empty.
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring ModuleBaseName() {
  std::wstring name = ModulePath();
  name.erase(0, name.find_last_of(L"\\/") + 1);
  const std::size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name;
}

std::wstring ScriptFile(std::wstring_view suffix) {
  return ModuleFolder() + ModuleBaseName() + std::wstring(suffix);
}

void Journal(std::initializer_list<std::wstring_view> fields) {
  std::wstring line;
  bool first = true;
  for (std::wstring_view f : fields) {
    // Tests position, not content, so an empty field keeps its place: A, empty, B gives "A||B".
    if (!first) line += L'|';
    line.append(f);
    first = false;
  }
  WriteJournal(JournalPath(ThisModule(), ModuleBaseName().c_str()), line);
}

std::wstring FromAnsi(const char* text) {
  if (!text || !*text) return {};
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // Length -1 counts the terminator: "abc" gives n = 4 and a string of 3.
  std::wstring out(std::size_t(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) ::MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  return out;
}

std::string ToAnsi(std::wstring_view text) { return Narrow(text, CP_ACP); }

std::string Utf8(std::wstring_view text) { return Narrow(text, CP_UTF8); }

std::wstring FromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(std::size_t(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

}  // namespace fakes

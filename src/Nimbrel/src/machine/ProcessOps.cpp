/*
 * Starts, finds and ends processes, and handles libraries, environment variables and the clipboard
 * for the native method slots. Most functions are thin layers over Windows calls that turn the
 * system's own failure signs into false, 0 or an empty text. The library functions share one
 * state, a table of load counts: LoadLibraryOp adds to it and FreeLibraryOp frees only what it
 * lists. Restart combines several helpers here, passing this process's id, path and arguments to a
 * hidden command processor.
 */
#include "ProcessOps.h"

#include <shellapi.h>

#include <cstring>
#include <map>
#include <vector>

#include "CommandTexts.h"
#include "Json/JsonIntf.h"
#include "OsTools/ProcessTools.h"
#include "PathTexts.h"
#include "Text/ValueText.h"
#include "Win/Ansi.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"
#include "Win/ProcessInfo.h"
#include "workers/TraceLog.h"

namespace nimbrel::machine {
namespace {

// Handles that LoadLibraryOp returned, with how many loads each has left to free. Only these
// may be freed by a page: freeing the handle of a module the host or the plug-in itself loaded
// would unload code that is still running. Main thread.
std::map<HMODULE, int>& LoadedByPages() {
  static std::map<HMODULE, int> loaded;
  return loaded;
}

std::vector<std::wstring> CommandLineArguments() {
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  if (!argv) return arguments;
  // Starts at 1 because the first entry is the program itself.
  for (int i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
  // The argument block was allocated by the shell with LocalAlloc.
  ::LocalFree(argv);
  return arguments;
}

std::wstring SystemCommandProcessor() {
  wchar_t folder[MAX_PATH] = {};
  const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
  // When the buffer is too small, n is the size needed and not a text length, so it must not be
  // used to build the path.
  if (n == 0 || n >= MAX_PATH) return L"cmd.exe";
  return std::wstring(folder, n) + L"\\cmd.exe";
}

// The pointer belongs to the text passed in, so that text must outlive the call it is used in.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

std::wstring GetCommandLineParams() {
  json::IJsonArrayPtr params = json::NewJsonArray();
  for (const std::wstring& argument : CommandLineArguments()) params->AddString(argument);
  return params->ToString();
}

std::wstring CurrentProcessFile() { return win::ModulePath(nullptr); }
std::wstring CurrentProcessFilename() { return ExtractFileName(CurrentProcessFile()); }
std::wstring CurrentProcessDir() { return ExtractFileDir(CurrentProcessFile()); }
std::wstring CurrentProcessPath() { return ExtractFilePath(CurrentProcessFile()); }
std::uint32_t CurrentProcessId() { return ::GetCurrentProcessId(); }

std::uint32_t GetProcessID(const std::wstring& program) {
  DWORD id = 0;
  return ostools::FindProcessByPath(program, id) ? id : 0;
}

std::wstring GetProcessFile(std::uint32_t processId) { return win::ProcessIdToExePath(processId); }

bool KillProcess(const std::wstring& program) { return ostools::KillProcessByPath(program); }

bool CreateProcessOp(const std::wstring& program, const std::wstring& parameters,
                     const std::wstring& folder, int showMode) {
  // A local, writable copy is required because CreateProcessW may change the command line buffer.
  std::wstring commandLine = QuotedCommandLine(program, parameters);
  std::wstring workFolder = text::Trim(folder);
  // "C:\a\b.exe" gives "C:\a\". A bare "b.exe" gives an empty text, which OrNull turns into null,
  // so the new process inherits the current folder.
  if (workFolder.empty()) workFolder = ExtractFilePath(text::Trim(program));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag Windows ignores wShowWindow.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = WORD(showMode);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE, nullptr, OrNull(workFolder),
                        &startup, &started)) {
    return false;
  }
  // Owned only to be closed at the end of the function; the started process runs on.
  win::UniqueHandle process(started.hProcess), thread(started.hThread);
  return true;
}

bool ShellExecuteOp(const std::wstring& verb, const std::wstring& file,
                    const std::wstring& parameters, const std::wstring& folder, int showMode) {
  const HINSTANCE result = ::ShellExecuteW(nullptr, OrNull(verb), file.c_str(), OrNull(parameters),
                                           OrNull(folder), showMode);
  // ShellExecuteW reports success as a value above 32; lower values are error codes, not handles.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

bool ExecAndWait(const std::wstring& program, const std::wstring& parameters, int showMode) {
  return ostools::ExecAndWaitFile(program, parameters, showMode,
                                  ostools::NeedsAdminRights(program));
}

bool NeedAdminPrivileges(const std::wstring& program) { return ostools::NeedsAdminRights(program); }

void Restart() {
  const std::wstring program = CurrentProcessFile();
  const auto parameters =
      RestartParameters(::GetCurrentProcessId(), program, CommandLineArguments());
  // No value means that the parameters could not be built, so nothing is started and the current
  // process goes on.
  if (!parameters) {
    workers::TraceError(
        L"[TNativeMethod.Restart]the program path or a parameter holds a character that "
        L"cannot be passed on safely; no restart");
    return;
  }
  ostools::ShellExecuteFile(SystemCommandProcessor(), *parameters, SW_HIDE,
                            ostools::NeedsAdminRights(program));
}

std::int32_t LoadLibraryOp(const std::wstring& file) {
  HMODULE module = ::LoadLibraryW(file.c_str());
  if (!module) return 0;
  // Windows counts loads per module, so this count must follow: two loads of one file allow two
  // frees, and a third is refused.
  ++LoadedByPages()[module];
  return std::int32_t(reinterpret_cast<UINT_PTR>(module));
}

bool FreeLibraryOp(std::int32_t value) {
  // Pages hold the handle as a 32-bit number; in a 64-bit process a module may lie above 4 GiB,
  // so the number names the page-loaded module whose handle has those low 32 bits (and none
  // when two would match).
  if (std::uint32_t(value) <= 32) return false;
  auto& loaded = LoadedByPages();
  auto found = loaded.end();
  for (auto it = loaded.begin(); it != loaded.end(); ++it) {
    // Both sides are compared unsigned, since a handle such as 0x7FF9A0000000 reaches the page as
    // the negative form of 0xA0000000.
    if (std::uint32_t(reinterpret_cast<UINT_PTR>(it->first)) != std::uint32_t(value)) continue;
    if (found != loaded.end()) return false;
    found = it;
  }
  if (found == loaded.end()) return false;
  // Copied out first because erase makes the iterator invalid.
  const HMODULE module = found->first;
  if (--found->second == 0) loaded.erase(found);
  return ::FreeLibrary(module) != FALSE;
}

bool EnvVarExists(const std::wstring& name) {
  if (name.empty()) return false;
  ::SetLastError(ERROR_SUCCESS);
  // A variable with an empty value still gives 1, the room for its terminating zero. Errors other
  // than not found count as existing.
  return ::GetEnvironmentVariableW(name.c_str(), nullptr, 0) > 0 ||
         ::GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

std::wstring GetEnvVar(const std::wstring& name) {
  if (name.empty()) return {};
  // A value of 300 characters makes the first call answer 301; the second, with that size, answers
  // 300 and ends the loop. It loops because the value may grow between calls.
  for (DWORD size = 256;;) {
    std::vector<wchar_t> value(size);
    const DWORD n = ::GetEnvironmentVariableW(name.c_str(), value.data(), size);
    // An unset variable gives 0 and so an empty text.
    if (n < size) return std::wstring(value.data(), n);
    size = n;  // the size it needs, with its terminating zero
  }
}

bool SetEnvVar(const std::wstring& name, const std::wstring& value) {
  // An empty value is passed as a pointer to an empty text; only null would delete the variable.
  return !name.empty() && ::SetEnvironmentVariableW(name.c_str(), value.c_str()) != FALSE;
}

bool CopyStrToClip(const std::wstring& text) {
  // Fails while another window has the clipboard open.
  if (!::OpenClipboard(nullptr)) return false;
  bool placed = false;
  if (::EmptyClipboard()) {
    const std::string ansi = win::WideToAnsi(text);
    // SetClipboardData needs movable memory, and CF_TEXT needs the terminating zero, hence the
    // extra byte.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
    if (void* bytes = memory ? ::GlobalLock(memory) : nullptr) {
      std::memcpy(bytes, ansi.c_str(), ansi.size() + 1);
      ::GlobalUnlock(memory);
      placed = ::SetClipboardData(CF_TEXT, memory) != nullptr;
    }
    // Placed, the block belongs to the clipboard; otherwise it is still ours to free.
    if (memory && !placed) ::GlobalFree(memory);
  }
  ::CloseClipboard();
  return placed;
}

}  // namespace nimbrel::machine

/*
 * Carries out the command a "tamberk" URL names. ExecuteTamberkAction parses the URL once and then
 * drives the frame's window, opens a target through the shell, writes a user setting or calls an
 * export of a library. Its return value tells the caller whether the URL was taken, not whether
 * the command succeeded: a library that fails to load still gives true. The path rules for
 * libraries are in ResolvePageLibrary, which has to run before anything is loaded.
 */
#include "bridge/TamberkActions.h"

#include <windows.h>
#include <oleauto.h>

#include <vector>

#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/GuardedCall.h"
#include "Win/ModulePath.h"
#include "bridge/ProgramLaunch.h"
#include "bridge/TamberkUrl.h"
#include "engine/CefStartup.h"
#include "shell/Quillon.h"

namespace bridge {
namespace {

// The export a "tamberk://DLL/" URL calls: the items as an open array of system strings (address
// of the first, highest index) and the result string; answers a Boolean in its low byte.
using PageLibraryEntry = BOOL(__stdcall*)(BSTR* items, int highIndex, BSTR* result);

// System strings owned for the duration of one library call.
class BstrList {
 public:
  explicit BstrList(const std::vector<std::wstring>& items) {
    for (const auto& s : items) list_.push_back(::SysAllocStringLen(s.data(), UINT(s.size())));
  }
  ~BstrList() {
    for (BSTR b : list_) ::SysFreeString(b);
    ::SysFreeString(result);
  }
  BstrList(const BstrList&) = delete;
  BstrList& operator=(const BstrList&) = delete;
  // With no items the callee still gets a valid address, that of result, together with a highest
  // index of -1; three items give 2.
  BSTR* data() { return list_.empty() ? &result : list_.data(); }
  int high() const { return int(list_.size()) - 1; }
  BSTR result = nullptr;

 private:
  std::vector<BSTR> list_;
};

std::wstring FullPath(const std::wstring& path) {
  wchar_t buf[MAX_PATH * 4] = {};
  const DWORD n = ::GetFullPathNameW(path.c_str(), DWORD(std::size(buf)), buf, nullptr);
  // A buffer that is too small makes Windows return the needed size, which is not below the
  // buffer's; that case and a failure both give an empty path.
  return n && n < std::size(buf) ? std::wstring(buf, n) : std::wstring();
}

// A plain text prefix test, so folder must end with a backslash: without it "C:\App" would also
// match "C:\Apple\x.dll". The folder itself does not count as below.
bool IsBelow(const std::wstring& path, const std::wstring& folder) {
  return path.size() > folder.size() &&
         win::WideEqualsNoCase(std::wstring_view(path).substr(0, folder.size()), folder);
}

void CallPageLibrary(IPageFrame& frame, const std::wstring& rest) {
  const std::vector<std::wstring> items = SplitDllItems(rest);
  // The first item is the library, the second the export, and the rest are its arguments:
  // "Foo.dll/Run/a/b" calls Run with a and b and a highest index of 1.
  if (items.size() < 2) return;
  const std::wstring path = ResolvePageLibrary(engine::ProgramFolder(), items[0]);
  if (path.empty()) {
    win::WriteLogMsgW(L"tamberk://DLL/ 拒绝加载：" + items[0]);
    return;
  }
  // The library stays loaded for the rest of the process, as pages expect of it.
  HMODULE module = ::LoadLibraryW(path.c_str());
  if (!module) return;
  auto entry = reinterpret_cast<PageLibraryEntry>(
      reinterpret_cast<void*>(::GetProcAddress(module, win::WideToAnsi(items[1]).c_str())));
  if (!entry) return;
  // Built outside the try block so that the handler below can still reach args.result before the
  // destructor frees it.
  BstrList args(std::vector<std::wstring>(items.begin() + 2, items.end()));
  BOOL answer = FALSE;
  try {
    answer = win::CallOutside("tamberk://DLL/",
                              [&] { return entry(args.data(), args.high(), &args.result); });
  } catch (const win::OutsideCallError&) {
    // A fault inside the page's library ends only this call (logged by the guard); a result it
    // may have left half made is not read or freed.
    args.result = nullptr;
    return;
  }
  // Only the low byte holds the Boolean, so an answer of 0x1200 counts as false. No script runs
  // for a false answer or an empty result.
  if ((answer & 0xFF) == 0 || !args.result || !::SysStringLen(args.result)) return;
  try {
    frame.ExcuteScript(win::WideToAnsi(std::wstring(args.result, ::SysStringLen(args.result))));
  } catch (...) {
    // Failures of the page script are the page's own.
  }
}

void SetParams(const std::wstring& url) {
  auto cmd = ParseSetParams(url);
  if (!cmd) return;
  const std::wstring ini = UserConfigIniPath();
  // WritePrivateProfileStringW can create the file but not its folders. An empty value is written
  // as an empty entry; only a null pointer would delete the key.
  win::CreateFolderTree(text::FolderOf(ini));
  ::WritePrivateProfileStringW(L"SysCofig", cmd->key.c_str(), cmd->value.c_str(), ini.c_str());
}

}  // namespace

std::wstring UserConfigIniPath() {
  return text::GetParentFolder(shell::TQuillon::LibraryFolder() + L"x") +
         L"AppComs\\Main\\UserConfig.ini";
}

// The name is checked twice: first as text, then as the full path Windows makes of it. Both
// folders must end with a backslash because the item is appended directly; the added "x" stands in
// for a file name when the parent is taken. The program folder is tried first, so a library there
// hides one of the same name in the parent.
std::wstring ResolvePageLibrary(const std::wstring& programFolder, const std::wstring& item) {
  if (!IsRelativeLibraryName(item)) return {};
  for (const std::wstring& folder : {programFolder, text::GetParentFolder(programFolder + L"x")}) {
    if (folder.empty()) continue;
    const std::wstring path = FullPath(folder + item);
    if (path.empty() || !IsBelow(path, FullPath(folder))) continue;
    if (win::FileExists(path)) return path;
  }
  return {};
}

// Takes the whole URL, not the parsed rest, because OpeUrlTarget counts characters from the start
// of the URL.
void RunOpeUrl(const std::wstring& url) {
  const std::wstring target = OpeUrlTarget(url);
  win::WriteLogMsgW(L"Recive tamberk://OpeURL ... :" + target);
  ShellOpen(target, L"", L"", SW_SHOWNORMAL);
}

void RunOpenApp(const std::wstring& url) {
  const OpenAppCommand cmd = ParseOpenApp(url);
  win::WriteLogMsgW(L"Recive tamberk://OpenApp ... :" + cmd.program + L":" + cmd.parameters);
  ShellOpen(cmd.program, cmd.parameters, L"", SW_SHOWNORMAL);
}

bool ExecuteTamberkAction(IPageFrame& frame, const std::wstring& url) {
  win::WriteLogMsgW(L"Recive... :" + url);
  const TamberkAction action = ParseTamberkUrl(url);
  if (action.command == TamberkCommand::None) return false;
  // Handled before the root form check, so a frame without a root form can still reload.
  if (action.command == TamberkCommand::Refresh) {
    frame.PostReloadUrl();
    return true;
  }
  // Without a root form the other commands are not run, and false lets the navigation go on.
  if (!frame.HasRootForm()) return false;
  switch (action.command) {
    case TamberkCommand::Close: frame.CloseFromPage(); break;
    case TamberkCommand::Min: frame.RootMin(); break;
    case TamberkCommand::Restore: frame.RootRestore(); break;
    case TamberkCommand::Max:
      // For such a form the command does nothing but still counts as taken, so the URL is not
      // navigated; MoveWindow below does the same.
      if (!frame.IsIncSubProcForm()) frame.RootToggleMax();
      break;
    case TamberkCommand::MoveWindow:
      if (!frame.IsIncSubProcForm()) frame.RootMoveWindow();
      break;
    case TamberkCommand::NewMsgRecive:
      win::WriteLogMsgW(L"Recive FLashCefWindow ... :" + action.rest);
      frame.FlashRoot();
      break;
    case TamberkCommand::OpeURL: RunOpeUrl(url); break;
    case TamberkCommand::OpenApp: RunOpenApp(url); break;
    case TamberkCommand::SetParams: SetParams(url); break;
    case TamberkCommand::Dll: CallPageLibrary(frame, action.rest); break;
    default: break;
  }
  return true;
}

}  // namespace bridge

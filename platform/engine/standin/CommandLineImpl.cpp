/*
 * Parses a Windows command line into a program, switches and arguments, and builds a string back
 * from them. Switches stay in a list in the order they came, so lookups scan from the front,
 * ignore case and let the first match win.
 */
#include "CommandLineImpl.h"

#include <shellapi.h>

#include "Text/Utf.h"

namespace standin {
namespace {
std::wstring Quoted(const std::wstring& s) {
  // An empty string is quoted too, giving "", since it would otherwise vanish from the rebuilt
  // line.
  return s.find_first_of(L" \t\"") == std::wstring::npos && !s.empty() ? s : L"\"" + s + L"\"";
}
}  // namespace

CefRefPtr<CefCommandLine> CommandLineImpl::Copy() {
  // The read-only mark is not carried over, so a copy of a locked command line can be changed.
  CefRefPtr<CommandLineImpl> c = new CommandLineImpl;
  c->program_ = program_;
  c->switches_ = switches_;
  c->args_ = args_;
  return c;
}

void CommandLineImpl::InitFromString(const CefString& command_line) {
  Reset();
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(command_line.c_str(), &argc);
  // Reset has already run, so a failed parse leaves the object empty rather than with its former
  // contents.
  if (!argv) return;
  for (int i = 0; i < argc; ++i) {
    std::wstring a = argv[i];
    if (i == 0) {
      program_ = a;
    } else if (a.rfind(L"--", 0) == 0 && a.size() > 2) {
      size_t eq = a.find(L'=');
      // For "--type=renderer", eq is 6: the name is the 4 characters from index 2, "type", and the
      // value starts at index 7. Without "=", the value is empty.
      switches_.emplace_back(a.substr(2, eq == std::wstring::npos ? std::wstring::npos : eq - 2),
                             eq == std::wstring::npos ? L"" : a.substr(eq + 1));
    } else {
      args_.push_back(a);
    }
  }
  // CommandLineToArgvW allocates the array and its strings as one block, so a single LocalFree
  // releases them all.
  LocalFree(argv);
}

void CommandLineImpl::Reset() {
  program_.clear();
  switches_.clear();
  args_.clear();
}

CefString CommandLineImpl::GetCommandLineString() {
  std::wstring s = Quoted(program_);
  // Switches come out before arguments whatever the original order: "app.exe f --a=b" becomes
  // "app.exe --a=b f".
  for (auto& [k, v] : switches_) s += L" --" + k + (v.empty() ? L"" : L"=" + Quoted(v));
  for (auto& a : args_) s += L" " + Quoted(a);
  return s;
}

bool CommandLineImpl::HasSwitch(const CefString& name) {
  for (auto& kv : switches_)
    if (text::WideEqualsNoCase(kv.first, name.view())) return true;
  return false;
}

CefString CommandLineImpl::GetSwitchValue(const CefString& name) {
  for (auto& kv : switches_)
    if (text::WideEqualsNoCase(kv.first, name.view())) return kv.second;
  // An absent switch and one without a value both give an empty string; HasSwitch tells them
  // apart.
  return {};
}

void CommandLineImpl::AppendSwitchWithValue(const CefString& name, const CefString& value) {
  if (readOnly_ || name.empty()) return;
  // Appends even if the name is already there, and since lookups take the first match, the earlier
  // value stays in force.
  switches_.emplace_back(name.ToWString(), value.ToWString());
}

void CommandLineImpl::GetArguments(ArgumentList& arguments) {
  for (auto& a : args_) arguments.push_back(a);
}

}  // namespace standin

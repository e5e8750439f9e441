/*
 * Holds a command line as three separate parts that callers can query and extend until its
 * switches are locked.
 */
#pragma once
// The engine's command line: program, "--name[=value]" switches in order, and arguments.
#include <utility>
#include <vector>

#include "engine/CefApp.h"

namespace standin {

class CommandLineImpl : public CefCommandLine {
 public:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return readOnly_; }
  CefRefPtr<CefCommandLine> Copy() override;
  void InitFromString(const CefString& command_line) override;
  void Reset() override;
  CefString GetCommandLineString() override;
  CefString GetProgram() override { return program_; }
  void SetProgram(const CefString& program) override { program_ = program.ToWString(); }
  bool HasSwitches() override { return !switches_.empty(); }
  bool HasSwitch(const CefString& name) override;
  CefString GetSwitchValue(const CefString& name) override;
  // Goes through AppendSwitchWithValue, so the same checks apply: nothing is added for an empty
  // name or once the read-only mark is set.
  void AppendSwitch(const CefString& name) override { AppendSwitchWithValue(name, CefString()); }
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override;
  bool HasArguments() override { return !args_.empty(); }
  void GetArguments(ArgumentList& arguments) override;
  void AppendArgument(const CefString& argument) override { args_.push_back(argument.ToWString()); }
  // One-way: no method clears the mark, and Reset leaves it alone. Engine sets it after the
  // application's hooks have had their chance to add switches.
  void SetReadOnly() { readOnly_ = true; }

 private:
  std::wstring program_;
  // A list rather than a map, because it keeps both the order and repeated names.
  std::vector<std::pair<std::wstring, std::wstring>> switches_;
  std::vector<std::wstring> args_;
  bool readOnly_ = false;
  IMPLEMENT_REFCOUNTING(CommandLineImpl)
};

}  // namespace standin

#pragma once
// The script host's import plug-ins, in the order the host adds them: Classes, ComObj,
// Controls, DateUtils, DB, StdCtrls, Forms, Dialogs, Mask, Registry (with IniFiles), the
// framework's own classes, the type aliases and the outside-library plug-in. Each is named by its
// class name, which the two wrapped plug-in errors carry. Main thread only.
#include <memory>
#include <stdexcept>
#include <vector>

#include "script/ImportPlugin.h"

namespace forms {
class TForm;
}

namespace scripthost {

using PluginList = std::vector<std::unique_ptr<script::ImportPlugin>>;

// The plug-ins of a manager whose scripts see `owner` as Self (may be null).
PluginList MakeImportPlugins(forms::TForm* owner);

// A plug-in failed while the host prepared a compile; the text names the plug-in (ANSI).
class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// At the start of each compile: every plug-in's run-time side. A failure is raised as
// "ExecOnUses 当前" + class name + " " + its message.
void PrepareRuntime(const PluginList& plugins, script::Environment& env);
// Every plug-in's declarations, once per environment. A failure is raised as
// "ScriptUses CompileImport1异常：[" + class name + "]" + its message.
void DeclareImports(const PluginList& plugins, script::Environment& env);

}  // namespace scripthost

#pragma once
// TPSScriptMgnt: the framework's script manager on the project's Pascal interpreter. It owns the
// script text, compiles it against the framework's imports, runs its main block, calls its
// functions with argument lists, and collects the compiler's and the run's messages. One per
// owner (a browser frame keeps one; the main window makes one per RunScript). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/ImportPlugin.h"
#include "script/Program.h"
#include "shell/ScriptHost.h"

namespace scripthost {

class TPSScriptMgnt final : public shell::IScriptManager {
 public:
  explicit TPSScriptMgnt(forms::TForm* owner);
  ~TPSScriptMgnt() override;

  void SetScript(const std::vector<std::string>& lines) override;
  // One item: the text up to its first zero byte (line breaks inside it remain).
  void AppendScript(std::string_view ansiText) override;
  // Messages: every compiler message ("[Error] (row:col): text", hints, warnings), then
  // "成功编译结束！" or "编译有错误！". First the import plug-ins prepare (and, for a new
  // environment, declare) what scripts see; a plug-in's failure is raised (ImportError).
  bool Compile() override;
  // Runs the main block; appends "成功执行完成！" or
  // "[Runtime error] (row:col), bytecode(routine:statement): text", the statement being the
  // failing one's number in its routine. The globals keep their values for later runs and calls
  // until the next Compile.
  bool Execute() override;
  int CallProc(const std::string& name, const shell::ScriptParams& input,
               shell::ScriptParams& output) override;
  std::string sMessage() const override;
  void SetOnExcuteJavaScript(std::function<void(const std::string&)> handler) override;

  const std::vector<std::string>& Script() const { return FScript; }
  const std::vector<std::string>& Messages() const { return Fmessages; }
  // Adds an import plug-in after the framework's (for hosts and tests; before the first compile).
  void AddImportPlugin(std::unique_ptr<script::ImportPlugin> plugin);

 private:
  void SetHostVariables();
  void PrepareEnvironment();
  static std::string RuntimeMessage(const script::Program* program, const script::RunError& e);
  // Counts a run of the script; the last to end lets go of programs replaced meanwhile.
  class Running;

  forms::TForm* FAowner;
  std::vector<std::string> FScript;
  std::vector<std::string> Fmessages;
  std::function<void(const std::string&)> FExcuteJavaScript;
  // The plug-ins, then the environment they fill (it holds their functions), then the programs
  // compiled against it: each outlives what refers to it.
  std::vector<std::unique_ptr<script::ImportPlugin>> plugins_;
  std::unique_ptr<script::Environment> env_;
  bool declared_ = false;  // the plug-ins' declarations are in env_
  std::unique_ptr<script::Program> program_;
  std::unique_ptr<script::Instance> instance_;
  // A script that lets window messages flow (Application.ProcessMessages) may see a message
  // handler compile this manager anew: the running program and its globals stay alive here until
  // the run ends, instead of being freed under it.
  int running_ = 0;
  std::vector<std::unique_ptr<script::Program>> retiredPrograms_;
  std::vector<std::unique_ptr<script::Instance>> retiredInstances_;
};

// The factory the library installs (SetScriptManagerFactory).
std::unique_ptr<shell::IScriptManager> MakePSScriptManager(forms::TForm* owner);

}  // namespace scripthost

/*
 * Compiles a script, keeps the program with its globals, and runs its main block or single
 * functions, gathering messages on the way. Compile fills the environment on first use, then makes
 * a program and an instance that Execute and CallProc work on. Both hold a Running counter while
 * script code runs, because that code can let a message handler call Compile again. Programs
 * replaced in that time are set aside and freed when the outermost run ends. Compile starts the
 * message list afresh, and runs add to it.
 */
#include "scripthost/PSScriptMgnt.h"

#include <stdexcept>

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "scripthost/ControlObjects.h"
#include "scripthost/ImportPlugins.h"
#include "scripthost/ScriptImports.h"
#include "scripthost/TamberkParams.h"

namespace scripthost {

class TPSScriptMgnt::Running {
 public:
  explicit Running(TPSScriptMgnt& m) : m_(m) { ++m_.running_; }
  ~Running() {
    // Runs can nest: when an inner one ends, the count goes from 2 to 1 and nothing is freed, as
    // the outer run may still use a retired program. Instances go before programs because each
    // refers to its program.
    if (--m_.running_ == 0) {
      m_.retiredInstances_.clear();
      m_.retiredPrograms_.clear();
    }
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  TPSScriptMgnt& m_;
};

TPSScriptMgnt::TPSScriptMgnt(forms::TForm* owner)
    : FAowner(owner),
      plugins_(scripthost::MakeImportPlugins(owner)),
      env_(std::make_unique<script::Environment>()) {}

// Must come before the first successful compile: once declared_ is set, the declaring step is not
// run again and the new plug-in's declarations would be left out.
void TPSScriptMgnt::AddImportPlugin(std::unique_ptr<script::ImportPlugin> plugin) {
  plugins_.push_back(std::move(plugin));
}

void TPSScriptMgnt::PrepareEnvironment() {
  scripthost::PrepareRuntime(plugins_, *env_);
  if (declared_) return;
  try {
    scripthost::DeclareImports(plugins_, *env_);
    // The member's address is handed over, not a copy, so the units are tied to this manager's own
    // handler slot and SetOnExcuteJavaScript needs no new declaring.
    ImportFrameworkUnits(*env_, &FExcuteJavaScript);
  } catch (...) {
    // Half declared: the next compile starts from a new environment (no program uses this one).
    env_ = std::make_unique<script::Environment>();
    throw;
  }
  // A script routine that an event called failed after its run: the messages and the log say so.
  env_->onEventError = [this](const script::RunError& e) {
    const std::string message = RuntimeMessage(program_.get(), e);
    Fmessages.push_back(message);
    win::WriteLogMsg(message);
  };
  declared_ = true;
}

TPSScriptMgnt::~TPSScriptMgnt() {
  // Both callbacks are emptied first, so that nothing set off while the instance and its objects
  // go can call out through them. The instance then goes before the program it runs.
  FExcuteJavaScript = nullptr;
  env_->onEventError = nullptr;
  instance_.reset();
  program_.reset();
}

void TPSScriptMgnt::SetScript(const std::vector<std::string>& lines) { FScript = lines; }

void TPSScriptMgnt::AppendScript(std::string_view ansiText) {
  FScript.emplace_back(ansiText.substr(0, ansiText.find('\0')));
}

bool TPSScriptMgnt::Compile() {
  std::string text;
  // Each item ends with a line break, so row numbers in messages match the items as long as no
  // item contains breaks itself.
  for (const std::string& line : FScript) text += line + "\r\n";
  if (running_ > 0) {
    // Moving the owning pointers leaves the objects at their addresses, so the references that
    // Execute and CallProc hold stay valid.
    if (instance_) retiredInstances_.push_back(std::move(instance_));
    if (program_) retiredPrograms_.push_back(std::move(program_));
  }
  // The old program is given up before the new one is known to compile; after a failed compile
  // Execute reports that the script is not compiled, and CallProc throws.
  instance_.reset();
  program_.reset();
  PrepareEnvironment();
  auto result = script::Compile(*env_, text);
  Fmessages.clear();
  for (const auto& m : result.messages) Fmessages.push_back(m.ToString());
  const bool ok = result.program != nullptr;
  Fmessages.push_back(win::WideToAnsi(ok ? L"成功编译结束！" : L"编译有错误！"));
  if (ok) {
    program_ = std::move(result.program);
    instance_ = std::make_unique<script::Instance>(*program_);
    SetHostVariables();
  }
  return ok;
}

void TPSScriptMgnt::SetHostVariables() {
  // Execute sets these again before each run, which undoes any assignment a script made to them;
  // CallProc does not. Without an owner form, Self is nil.
  instance_->Global("Application")->SetObj(scripthost::ApplicationObject(*env_));
  instance_->Global("Self")->SetObj(scripthost::FormObject(*env_, FAowner));
}

std::string TPSScriptMgnt::RuntimeMessage(const script::Program* program,
                                          const script::RunError& e) {
  // The position in the compiled script: the routine and the number of its failing statement.
  const int statement = program ? program->StatementNumber(e.routine, e.pos) : 0;
  return "[Runtime error] (" + std::to_string(e.pos.row) + ":" + std::to_string(e.pos.col) +
         "), bytecode(" + std::to_string(e.routine) + ":" + std::to_string(statement) +
         "): " + e.message;
}

bool TPSScriptMgnt::Execute() {
  if (!instance_) {
    Fmessages.push_back(RuntimeMessage(nullptr, {"The script is not compiled", {}, 0, false}));
    return false;
  }
  SetHostVariables();
  Running running(*this);
  script::RunError error;
  script::Instance& run = *instance_;  // a message handler may compile anew meanwhile
  if (!run.RunMain(error)) {
    // Takes the program from the running instance, since program_ may by now be another one or
    // null, and the routine and position belong to the one that ran.
    Fmessages.push_back(RuntimeMessage(&run.program(), error));
    return false;
  }
  Fmessages.push_back(win::WideToAnsi(L"成功执行完成！"));
  return true;
}

int TPSScriptMgnt::CallProc(const std::string& name, const shell::ScriptParams& input,
                            shell::ScriptParams& output) {
  const std::string unable = "Unable to call " + name + " in Script";
  const script::Routine* r = program_ ? program_->FindRoutine(name) : nullptr;
  if (!r) throw std::runtime_error(unable);
  const script::Type* params = env_->FindType("ttamberkparams");
  const auto& sig = r->sig;
  // Types are compared by address, so both parameters must have the very type registered in this
  // environment.
  if (sig.params.size() != 2 || sig.params[0].type != params || sig.params[1].type != params ||
      !sig.result || !sig.result->IsInteger()) {
    throw std::runtime_error(unable + ": it must be declared as function " + r->name +
                             "(input, output: TTamberkParams): Integer");
  }
  auto in = std::make_shared<TTamberkParams>(params->cls);
  auto out = std::make_shared<TTamberkParams>(params->cls);
  in->Assign(input);
  // The script's output list starts with what the caller passed in. The caller's own list is
  // replaced only after a successful call; on a runtime error it stays as it was.
  out->Assign(output);
  std::vector<script::Value> args(2);
  args[0].SetObj(in);
  args[1].SetObj(out);
  script::Value result;
  script::RunError error;
  Running running(*this);
  script::Instance& run = *instance_;  // a message handler may compile anew meanwhile
  if (!run.Call(*r, args, result, error)) {
    const std::string message = RuntimeMessage(&run.program(), error);
    Fmessages.push_back(message);
    throw std::runtime_error(message);
  }
  output = out->ToParams();
  return static_cast<int>(result.i);
}

std::string TPSScriptMgnt::sMessage() const {
  std::string text;
  for (std::size_t i = 0; i < Fmessages.size(); ++i) {
    // The break goes between messages only, so there is none after the last.
    if (i) text += "\r\n";
    text += Fmessages[i];
  }
  return text;
}

void TPSScriptMgnt::SetOnExcuteJavaScript(std::function<void(const std::string&)> handler) {
  FExcuteJavaScript = std::move(handler);
}

std::unique_ptr<shell::IScriptManager> MakePSScriptManager(forms::TForm* owner) {
  return std::make_unique<TPSScriptMgnt>(owner);
}

}  // namespace scripthost

/*
 * Keeps one process-wide factory and makes script managers through it, falling back to a stub
 * whose Compile logs and fails and whose CallProc throws.
 */
#include "shell/ScriptHost.h"

#include <stdexcept>

#include "Win/DayLog.h"

namespace shell {
namespace {

constexpr char kUnavailable[] = "script host unavailable";

// The manager before a script host is wired: nothing compiles.
class UnavailableScriptManager final : public IScriptManager {
 public:
  void SetScript(const std::vector<std::string>&) override {}
  void AppendScript(std::string_view) override {}
  bool Compile() override {
    win::WriteLogMsg(kUnavailable);
    return false;
  }
  bool Execute() override { return false; }
  int CallProc(const std::string& name, const ScriptParams&, ScriptParams&) override {
    throw std::runtime_error("Unable to call " + name + " in Script");
  }
  std::string sMessage() const override { return kUnavailable; }
  void SetOnExcuteJavaScript(std::function<void(const std::string&)>) override {}
};

ScriptManagerFactory& Factory() {
  // Being local to the function, the factory is constructed on first use, so it is ready even for
  // a call made during static initialisation.
  static ScriptManagerFactory factory;
  return factory;
}

}  // namespace

void SetScriptManagerFactory(ScriptManagerFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<IScriptManager> CreateScriptManager(forms::TForm* owner) {
  if (Factory()) {
    // A factory that returns null falls through to the stub, which keeps the result non-null.
    if (auto manager = Factory()(owner)) return manager;
  }
  return std::make_unique<UnavailableScriptManager>();
}

}  // namespace shell

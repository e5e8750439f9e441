#pragma once
// The Pascal script host as the framework's windows and browser frames use it: one manager per
// owner (a browser frame keeps one for its life; the main window makes one per RunScript). The
// wiring point installs the real script host; until then every manager fails to compile with
// the message "script host unavailable" (and logs it). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace forms {
class TForm;
}

namespace shell {

// One value of a script argument list (TTamberkParams): empty, Boolean, integer, floating point
// or ANSI text.
using ScriptValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using ScriptParams = std::vector<ScriptValue>;

class IScriptManager {
 public:
  virtual ~IScriptManager() = default;
  // The script text: replaced by SetScript, grown by AppendScript (one ANSI item, line breaks
  // inside it kept).
  virtual void SetScript(const std::vector<std::string>& lines) = 0;
  virtual void AppendScript(std::string_view ansiText) = 0;
  // Compile clears the messages and fills them; Execute appends one message.
  virtual bool Compile() = 0;
  virtual bool Execute() = 0;
  // Calls the compiled script function `name(input, output: TTamberkParams): Integer`; the
  // globals are those the last Execute left. Throws std::runtime_error "Unable to call <name> in
  // Script" when the script has no such function, and with the run-time message (also appended
  // to the messages) when the function fails.
  virtual int CallProc(const std::string& name, const ScriptParams& input,
                       ScriptParams& output) = 0;
  // The messages, lines joined by CR LF (ANSI).
  virtual std::string sMessage() const = 0;
  // Receives the ANSI text of the script's ExcuteJavaScript; empty: the call does nothing.
  virtual void SetOnExcuteJavaScript(std::function<void(const std::string&)> handler) = 0;
};

// Makes a manager for the owner form (the script's Self; may be null).
using ScriptManagerFactory = std::function<std::unique_ptr<IScriptManager>(forms::TForm* owner)>;
void SetScriptManagerFactory(ScriptManagerFactory factory);
// Never null: without an installed factory, a manager that cannot compile.
std::unique_ptr<IScriptManager> CreateScriptManager(forms::TForm* owner);

}  // namespace shell

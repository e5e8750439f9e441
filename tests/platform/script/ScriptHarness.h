#pragma once
// Compiles and runs a script in a fresh environment whose ShowMessage writes into `shown`.
#include <string>
#include <vector>

#include "script/Program.h"

namespace script_test {

struct Outcome {
  bool compiled = false;
  bool ran = false;
  std::vector<std::string> messages;  // compiler messages as text
  std::string shown;                  // ShowMessage texts joined by '|'
  script::RunError error;
};

inline Outcome RunText(const std::string& text, script::Environment* env = nullptr) {
  script::Environment own;
  script::Environment& e = env ? *env : own;
  Outcome out;
  e.onShowMessage = [&out](const std::string& s) {
    if (!out.shown.empty()) out.shown += '|';
    out.shown += s;
  };
  auto compiled = script::Compile(e, text);
  for (const auto& m : compiled.messages) out.messages.push_back(m.ToString());
  if (compiled.program) {
    out.compiled = true;
    script::Instance run(*compiled.program);
    out.ran = run.RunMain(out.error);
  }
  e.onShowMessage = nullptr;
  return out;
}

}  // namespace script_test

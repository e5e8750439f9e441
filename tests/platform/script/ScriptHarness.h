#pragma once
// Compiles and runs a script in a fresh environment whose ShowMessage writes into `shown`; a
// host class that raises an event.
#include <memory>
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

// A host class with a constructor, an event property OnClick of the type TNotifyEvent (added
// here) and a method Click that raises the event as a control's click would; the messages of
// event routines that fail go to `errors`.
struct EventSource final : script::Object {
  using Object::Object;
  std::shared_ptr<script::Object> onClick;
};

inline void AddEventSource(script::Environment& env, const std::string& name,
                           std::vector<std::string>& errors) {
  env.AddEventType("TNotifyEvent", "procedure(Sender: TObject)");
  env.onEventError = [&errors](const script::RunError& e) { errors.push_back(e.message); };
  script::HostClass& cls = env.AddClass(name, env.ObjectClass());
  const script::HostClass* made = &cls;
  env.AddMethod(cls, "constructor Create", [made](script::NativeArgs& a) {
    a.Result().SetObj(std::make_shared<EventSource>(made));
  });
  env.AddProperty(
      cls, "property OnClick: TNotifyEvent",
      [](script::NativeArgs& a) { a.Result().SetObj(a.Self<EventSource>().onClick); },
      [](script::NativeArgs& a) { a.Self<EventSource>().onClick = a.Cell(0).ObjShared(); });
  env.AddMethod(cls, "procedure Click", [](script::NativeArgs& a) {
    if (auto* m = dynamic_cast<script::ScriptMethod*>(a.Self<EventSource>().onClick.get())) {
      std::vector<script::Value> args(1);
      m->Invoke(args);
    }
  });
}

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

// Arbitrary text through the compiler and, when it compiles, the evaluator: never a crash, a leak
// or undefined behaviour. The run's limits are lowered so that every input ends quickly and
// within little memory (a script may legitimately loop forever or fill memory; the product
// bounds only what would otherwise end the process). The environment has what hosts add, so the
// whole syntax is reached: outside-library declarations (bound to a routine that echoes its
// arguments), late-bound members of a Variant (CreateOleObject answers an object that echoes
// them), an event property, and the DateUtils and DB units. Its classes are built like a
// host's: a derived class without a constructor of its own (so TDerived.Create runs the base's)
// whose members and parameters take the object for a TDerived, and a function that indexes a
// table with an enumeration value, so that a member or routine reached with an object or value
// it cannot take shows as a sanitizer fault.
#include <cstdint>
#include <string>

#include "script/LateBound.h"
#include "script/Program.h"

namespace {

class Echo final : public script::LateBound {
 public:
  Echo() : LateBound(nullptr) {}
  script::Value Invoke(const std::string& name, Mode, std::vector<script::Value>& args) override {
    if (name.size() > 8) throw script::Error("Unknown name");
    return args.empty() ? script::Value::Str(name) : args.front();
  }
};

struct Holder final : script::Object {
  using Object::Object;
  std::shared_ptr<script::Object> onClick;
};

struct Base : script::Object {
  using Object::Object;
  std::int64_t tag = 0;
};

struct Derived final : Base {
  using Base::Base;
  std::string text = "derived";
};

void AddHostLikeClasses(script::Environment& e) {
  e.AddEnum("TPick", {"pkFirst", "pkSecond", "pkThird"});
  e.AddFunction("function PickName(P: TPick): string", [](script::NativeArgs& a) {
    static const char* const kNames[] = {"first", "second", "third"};
    a.Result().SetStr(kNames[a.Int(0)]);
  });
  script::HostClass& base = e.AddClass("TBase", e.ObjectClass());
  const script::HostClass* baseClass = &base;
  e.AddMethod(base, "constructor Create(AOwner: TBase)", [baseClass](script::NativeArgs& a) {
    a.Result().SetObj(std::make_shared<Base>(baseClass));
  });
  e.AddProperty(
      base, "property Tag: Integer",
      [](script::NativeArgs& a) { a.Result().SetInt(a.Self<Base>().tag); },
      [](script::NativeArgs& a) { a.Self<Base>().tag = a.Int(0); });
  script::HostClass& derived = e.AddClass("TDerived", &base);
  e.AddProperty(
      derived, "property Text: string",
      [](script::NativeArgs& a) { a.Result().SetStr(a.Self<Derived>().text); },
      [](script::NativeArgs& a) { a.Self<Derived>().text = a.Str(0); });
  e.AddMethod(base, "procedure Adopt(Other: TDerived)", [](script::NativeArgs& a) {
    if (auto* other = static_cast<Derived*>(a.Cell(0).Obj()))
      a.Self<Base>().tag += other->text.size();
  });
}

script::Environment* MakeEnvironment() {
  static script::Environment e;
  e.limits.maxCallDepth = 64;
  e.limits.maxSteps = 5000;
  e.limits.maxStringBytes = 1 << 16;
  e.limits.maxArrayLength = 4096;
  e.limits.maxTypeCells = 1024;
  e.onSleep = [](std::uint32_t) {};
  e.onShowMessage = [](const std::string&) {};
  e.isLeadByte = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
  e.onEventError = [](const script::RunError&) {};
  script::RegisterDateUtils(e);
  script::RegisterDbUnit(e);
  AddHostLikeClasses(e);
  e.externalBinder = [](const script::ExternalDecl&) -> script::NativeFn {
    return [](script::NativeArgs& a) {
      if (a.Count() > 0) a.Result() = a.Cell(0);
    };
  };
  e.AddFunction("function CreateOleObject(ClassName: string): Variant",
                [](script::NativeArgs& a) { a.Result().SetObj(std::make_shared<Echo>()); });
  e.AddEventType("TNotifyEvent", "procedure(Sender: TObject)");
  script::HostClass& holder = e.AddClass("THolder", e.ObjectClass());
  const script::HostClass* holderClass = &holder;
  e.AddMethod(holder, "constructor Create", [holderClass](script::NativeArgs& a) {
    a.Result().SetObj(std::make_shared<Holder>(holderClass));
  });
  // Setting the event calls it once, as a control that is clicked at once would.
  e.AddProperty(
      holder, "property OnClick: TNotifyEvent",
      [](script::NativeArgs& a) { a.Result().SetObj(a.Self<Holder>().onClick); },
      [](script::NativeArgs& a) {
        a.Self<Holder>().onClick = a.Cell(0).ObjShared();
        if (auto* m = dynamic_cast<script::ScriptMethod*>(a.Cell(0).Obj())) {
          std::vector<script::Value> args(1);
          m->Invoke(args);
        }
      });
  return &e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static script::Environment* env = MakeEnvironment();
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto compiled = script::Compile(*env, text);
  if (compiled.program) {
    script::Instance run(*compiled.program);
    script::RunError error;
    run.RunMain(error);
  }
  return 0;
}

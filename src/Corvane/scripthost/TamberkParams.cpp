/*
 * Keeps an ordered list of script values that scripts and the host can both read and fill. Assign
 * replaces the list with the host's values and ToParams copies it back out, one entry for each, so
 * positions match on both sides. Scripts reach the same list through the class registered at the
 * end, where GetV and SetV pass through one index check.
 */
#include "scripthost/TamberkParams.h"

#include <string>

#include "script/Runtime.h"

namespace scripthost {

// Indexes start at 0: with three values, 0 to 2 pass, while -1 and 3 raise the error.
std::size_t TTamberkParams::Checked(std::int64_t index) const {
  if (index < 0 || index >= Count()) {
    throw script::Error("TTamberkParams index " + std::to_string(index) + " out of range (Count " +
                        std::to_string(Count()) + ")");
  }
  return static_cast<std::size_t>(index);
}

void TTamberkParams::AddV(script::Value v) { FParams.push_back(std::move(v)); }

script::Value TTamberkParams::GetV(std::int64_t index) const { return FParams[Checked(index)]; }

void TTamberkParams::SetV(std::int64_t index, script::Value v) {
  FParams[Checked(index)] = std::move(v);
}

bool TTamberkParams::FreeRequested() {
  // Lets go of the values at once, even if other script variables still hold the object.
  FParams.clear();
  return true;
}

void TTamberkParams::Assign(const shell::ScriptParams& values) {
  FParams.clear();
  for (const shell::ScriptValue& v : values) {
    // At most one test below matches. For a value of none of these types, the new cell is added as
    // it is, which keeps later positions right.
    script::Value cell;
    if (const bool* b = std::get_if<bool>(&v)) cell.SetBool(*b);
    if (const std::int64_t* i = std::get_if<std::int64_t>(&v)) cell.SetInt(*i);
    if (const double* d = std::get_if<double>(&v)) cell.SetReal(*d);
    if (const std::string* s = std::get_if<std::string>(&v)) cell.SetStr(*s);
    FParams.push_back(std::move(cell));
  }
}

shell::ScriptParams TTamberkParams::ToParams() const {
  shell::ScriptParams out;
  for (const script::Value& v : FParams) {
    switch (v.tag()) {
      case script::Tag::Bool: out.emplace_back(v.i != 0); break;
      case script::Tag::Int: out.emplace_back(v.i); break;
      case script::Tag::Real: out.emplace_back(v.d); break;
      case script::Tag::Str: out.emplace_back(v.s); break;
      // Other kinds of value cannot cross to the host; an empty entry holds their place.
      default: out.emplace_back(std::monostate()); break;
    }
  }
  return out;
}

const script::HostClass& ImportTamberkParams(script::Environment& env) {
  script::HostClass& cls = env.AddClass("TTamberkParams", env.ObjectClass());
  const script::HostClass* self = &cls;
  auto params = [](script::NativeArgs& a) -> TTamberkParams& { return a.Self<TTamberkParams>(); };
  env.AddMethod(cls, "constructor Create", [self](script::NativeArgs& a) {
    a.Result().SetObj(std::make_shared<TTamberkParams>(self));
  });
  env.AddMethod(cls, "function Count: Integer",
                [params](script::NativeArgs& a) { a.Result().SetInt(params(a).Count()); });
  env.AddMethod(cls, "procedure AddV(Value: Variant)", [params](script::NativeArgs& a) {
    // Checks the length after the addition, so a refused value leaves the list unchanged.
    a.ctx.CheckArrayLength(params(a).Count() + 1, script::Pos{});
    params(a).AddV(a.Cell(0));
  });
  env.AddMethod(cls, "function GetV(Index: Integer): Variant",
                [params](script::NativeArgs& a) { a.Result() = params(a).GetV(a.Int(0)); });
  env.AddMethod(cls, "procedure SetV(Index: Integer; Value: Variant)",
                [params](script::NativeArgs& a) { params(a).SetV(a.Int(0), a.Cell(1)); });
  return cls;
}

}  // namespace scripthost

#include "framework/ParamPacking.h"

#include "Win/Ansi.h"

namespace velmont::framework {

namespace {

TaggedValue Tagged(TaggedKind kind) {
  TaggedValue v;
  v.kind = kind;
  return v;
}

}  // namespace

TaggedValue Arg(int value) {
  TaggedValue v = Tagged(TaggedKind::Integer);
  v.integer = value;
  return v;
}
TaggedValue Arg(std::int64_t value) {
  TaggedValue v = Tagged(TaggedKind::Int64);
  v.integer = value;
  return v;
}
TaggedValue Arg(bool value) {
  TaggedValue v = Tagged(TaggedKind::Boolean);
  v.boolean = value;
  return v;
}
TaggedValue Arg(double value) {
  TaggedValue v = Tagged(TaggedKind::Extended);
  v.number = value;
  return v;
}
TaggedValue Arg(std::wstring value) {
  TaggedValue v = Tagged(TaggedKind::UnicodeString);
  v.text = std::move(value);
  return v;
}
TaggedValue Arg(const wchar_t* value) { return Arg(std::wstring(value ? value : L"")); }
TaggedValue NullArg() { return Tagged(TaggedKind::Pointer); }

void PackParamsToJsCaller(IJsCallerInf& caller, const TypedArgs& args) {
  for (const TaggedValue& v : args) {
    switch (v.kind) {
      case TaggedKind::Integer:
        caller.AddParamsInt(kParamInteger, static_cast<int>(v.integer));
        break;
      case TaggedKind::Int64:
        caller.AddParamsFloat(kParamInteger, static_cast<double>(v.integer));
        break;
      case TaggedKind::Boolean: caller.AddParamsBool(kParamBoolean, v.boolean ? 1 : 0); break;
      case TaggedKind::Extended: caller.AddParamsFloat(kParamFloat, v.number); break;
      case TaggedKind::Currency:
        caller.AddParamsFloat(kParamFloat, static_cast<double>(v.integer) / 10000.0);
        break;
      case TaggedKind::Char:
      case TaggedKind::WideChar:
      case TaggedKind::ShortString:
      case TaggedKind::PChar:
      case TaggedKind::AnsiString:
      case TaggedKind::WideString:
      case TaggedKind::PWideChar:
      case TaggedKind::UnicodeString:
        caller.AddParamsText(kParamString, win::WideToAnsi(v.text).c_str());
        break;
      case TaggedKind::Pointer:
        if (v.integer != 0) throw EPackParams(static_cast<int>(v.kind));
        caller.AddParamsText(kParamString, "null");
        break;
      default: throw EPackParams(static_cast<int>(v.kind));
    }
  }
}

std::string PackFunParams(const TypedArgs& args) {
  for (const TaggedValue& v : args) {
    if (v.kind == TaggedKind::Pointer && v.integer != 0) {
      throw EPackParams(static_cast<int>(v.kind));
    }
  }
  return win::WideToAnsi(PackJsonParams(args));
}

}  // namespace velmont::framework

/*
 * Builds tagged argument values and converts lists of them for the way to a page. The Arg
 * overloads set a kind and the one field that goes with it; the packers later choose by that kind
 * which field to read. PackParamsToJsCaller feeds a call object one argument at a time, and
 * PackFunParams makes a single JSON text.
 */
#include "framework/ParamPacking.h"

#include "Win/Ansi.h"

namespace velmont::framework {

namespace {

text::TaggedValue Tagged(text::TaggedKind kind) {
  text::TaggedValue v;
  v.kind = kind;
  return v;
}

}  // namespace

text::TaggedValue Arg(int value) {
  text::TaggedValue v = Tagged(text::TaggedKind::Integer);
  v.integer = value;
  return v;
}
text::TaggedValue Arg(std::int64_t value) {
  text::TaggedValue v = Tagged(text::TaggedKind::Int64);
  v.integer = value;
  return v;
}
text::TaggedValue Arg(bool value) {
  text::TaggedValue v = Tagged(text::TaggedKind::Boolean);
  v.boolean = value;
  return v;
}
text::TaggedValue Arg(double value) {
  text::TaggedValue v = Tagged(text::TaggedKind::Extended);
  v.number = value;
  return v;
}
text::TaggedValue Arg(std::wstring value) {
  text::TaggedValue v = Tagged(text::TaggedKind::UnicodeString);
  v.text = std::move(value);
  return v;
}
// Without this overload a wide literal would pick Arg(bool), since a pointer converts to bool
// ahead of a user-defined conversion to std::wstring. A null pointer becomes an empty text, not a
// null argument.
text::TaggedValue Arg(const wchar_t* value) { return Arg(std::wstring(value ? value : L"")); }
text::TaggedValue NullArg() { return Tagged(text::TaggedKind::Pointer); }

void PackParamsToJsCaller(IJsCallerInf& caller, const TypedArgs& args) {
  for (const text::TaggedValue& v : args) {
    switch (v.kind) {
      case text::TaggedKind::Integer:
        caller.AddParamsInt(text::kParamInteger, static_cast<int>(v.integer));
        break;
      case text::TaggedKind::Int64:
        // A double holds integers exactly up to 2^53; beyond that the value may be rounded, so
        // 9007199254740993 arrives as 9007199254740992. The type code still says integer.
        caller.AddParamsFloat(text::kParamInteger, static_cast<double>(v.integer));
        break;
      case text::TaggedKind::Boolean:
        caller.AddParamsBool(text::kParamBoolean, v.boolean ? 1 : 0);
        break;
      case text::TaggedKind::Extended: caller.AddParamsFloat(text::kParamFloat, v.number); break;
      case text::TaggedKind::Currency:
        // Currency is held as an integer count of ten-thousandths: 12345 becomes 1.2345.
        caller.AddParamsFloat(text::kParamFloat, static_cast<double>(v.integer) / 10000.0);
        break;
      case text::TaggedKind::Char:
      case text::TaggedKind::WideChar:
      case text::TaggedKind::ShortString:
      case text::TaggedKind::PChar:
      case text::TaggedKind::AnsiString:
      case text::TaggedKind::WideString:
      case text::TaggedKind::PWideChar:
      case text::TaggedKind::UnicodeString:
        // The converted string is a temporary that lives until the call returns, so the pointer is
        // valid during the call.
        caller.AddParamsText(text::kParamString, win::WideToAnsi(v.text).c_str());
        break;
      case text::TaggedKind::Pointer:
        if (v.integer != 0) throw text::EPackParams(static_cast<int>(v.kind));
        // The page side gets the same as for a string argument with the text "null".
        caller.AddParamsText(text::kParamString, "null");
        break;
      // Arguments before the refused one are already in the call object by now, so a caller that
      // catches this should discard that object.
      default: throw text::EPackParams(static_cast<int>(v.kind));
    }
  }
}

std::string PackFunParams(const TypedArgs& args) {
  // Refuses non-null pointers before any JSON is built, matching the rule of the other packer.
  for (const text::TaggedValue& v : args) {
    if (v.kind == text::TaggedKind::Pointer && v.integer != 0) {
      throw text::EPackParams(static_cast<int>(v.kind));
    }
  }
  return win::WideToAnsi(text::PackJsonParams(args));
}

}  // namespace velmont::framework

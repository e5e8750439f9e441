/*
 * Turns a caller description into typed C++ values. The constructor parses the JSON once and
 * copies what it needs into the members, so later reads never touch the JSON again. The two
 * indexed readers pass through Check first, which turns a bad index into an exception.
 */
#include "framework/CallerParam.h"

#include "Text/JsonMembers.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"

namespace velmont::framework {
namespace {

// A fractional number loses its fraction, so 2.9 gives 2. The float branch matters because
// PackParamsToJsCaller sends 64-bit integers as floating point under the integer code.
std::int64_t AsInt64(const text::ojson& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) return static_cast<std::int64_t>(v.get<double>());
  return text::JsonInt(v);
}

}  // namespace

TCallerParam::TCallerParam(const std::wstring& description) {
  const auto root = text::ParseJsonText(description);
  if (!root || !root->is_object()) return;
  // The pointer leads into root, so it must not outlive the constructor; null means the member is
  // absent and the field keeps its default.
  auto member = [&](const char* name) -> const text::ojson* {
    const auto it = root->find(name);
    return it == root->end() ? nullptr : &*it;
  };
  if (const text::ojson* v = member("CallerNo")) callerId_ = text::JsonInt(*v);
  if (const text::ojson* v = member("WebID")) webId_ = text::JsonInt(*v);
  if (const text::ojson* v = member("FunName")) funName_ = text::JsonText(*v);
  const text::ojson* types = member("paramTypes");
  const text::ojson* values = member("paramValues");
  // Name and numbers are already stored here, so a bad pair of lists costs the arguments but not
  // the identity of the call.
  if (!types || !values || !types->is_array() || !values->is_array() ||
      types->size() != values->size()) {
    return;
  }
  for (std::size_t i = 0; i < types->size(); ++i) {
    const int type = text::JsonInt((*types)[i]);
    const text::ojson& v = (*values)[i];
    // Both vectors grow once per round, even for an unknown code, so an index means the same
    // argument in each and Count() bounds both.
    types_.push_back(type);
    switch (type) {
      case 0: values_.emplace_back(AsInt64(v)); break;
      case 1: values_.emplace_back(text::JsonBool(v)); break;
      case 3: values_.emplace_back(v.is_number() ? v.get<double>() : 0.0); break;
      case 4: values_.emplace_back(text::JsonText(v)); break;
      default: values_.emplace_back(); break;
    }
  }
}

// With two arguments, index 2 throws and the message ends in "2/2".
void TCallerParam::Check(const wchar_t* what, int index) const {
  if (index >= 0 && index < Count()) return;
  throw std::out_of_range(win::WideToAnsi(std::wstring(what) + L"[" + funName_ + L"]下载越界" +
                                          std::to_wstring(index) + L"/" +
                                          std::to_wstring(Count())));
}

int TCallerParam::ParamType(int index) const {
  Check(L"TCallerParam.ParamType", index);
  return types_[std::size_t(index)];
}

const CallerValue& TCallerParam::ParamValue(int index) const {
  Check(L"TCallerParam.ParamValue", index);
  return values_[std::size_t(index)];
}

}  // namespace velmont::framework

/*
 * Window parameters are stored as text whatever setter was used, and the typed getters convert on
 * each read, falling back to the caller's default. Values live in a sorted map, while keys_
 * separately records the order of the Set calls.
 */
#include "rules/ContextData.h"

#include "Text/ValueText.h"

namespace rules {

void ParamBag::Clear() {
  values_.clear();
  keys_.clear();
}

void ParamBag::Set(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
  // Setting a, b and a again leaves "a,b,a" here but a KeyCount of 2.
  if (!keys_.empty()) keys_ += ',';
  keys_ += key;
}

void ParamBag::SetInt(std::string_view key, std::int32_t value) { Set(key, std::to_string(value)); }
void ParamBag::SetFloat(std::string_view key, double value) { Set(key, text::FloatToText(value)); }
void ParamBag::SetBool(std::string_view key, bool value) { Set(key, value ? "-1" : "0"); }

const std::string& ParamBag::Get(std::string_view key) const {
  const auto it = values_.find(key);
  // null_ gives the returned reference something lasting to point to when the key is absent.
  return it == values_.end() ? null_ : it->second;
}

std::int32_t ParamBag::GetInt(std::string_view key, std::int32_t def) const {
  return text::StrToIntDef(Get(key), def);
}

double ParamBag::GetFloat(std::string_view key, double def) const {
  return text::ParseFloat(Get(key)).value_or(def);
}

bool ParamBag::GetBool(std::string_view key, bool def) const {
  return text::StrToBoolDef(Get(key), def);
}

const std::string* ParamBag::KeyAt(int index) const {
  if (index < 0 || index >= KeyCount()) return nullptr;
  auto it = values_.begin();
  std::advance(it, index);
  return &it->first;
}

}  // namespace rules

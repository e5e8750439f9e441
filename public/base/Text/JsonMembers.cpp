/*
 * Reads JSON through the nlohmann parser and turns single values into text, Boolean or integer
 * with a fallback instead of a type error. The text is wide outside and UTF-8 inside, so it is
 * converted on the way in and out.
 */
#include "Text/JsonMembers.h"

#include "Text/Utf.h"
#include "Text/ValueText.h"

namespace text {

std::optional<ojson> ParseJsonText(std::wstring_view text, std::string* error) {
  try {
    return ojson::parse(WideToUtf8(text));
  } catch (const ojson::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

bool IsStrictJson(std::wstring_view text) {
  return text.find(L'\0') == std::wstring_view::npos && ojson::accept(WideToUtf8(text));
}

std::wstring JsonText(const ojson& v) {
  switch (v.type()) {
    case ojson::value_t::string: return Utf8ToWide(v.get_ref<const std::string&>());
    case ojson::value_t::null: return {};
    default: return Utf8ToWide(v.dump());
  }
}

bool JsonBool(const ojson& v) {
  switch (v.type()) {
    case ojson::value_t::boolean: return v.get<bool>();
    case ojson::value_t::number_integer:
    case ojson::value_t::number_unsigned:
    case ojson::value_t::number_float: return v.get<double>() != 0;
    case ojson::value_t::string: return !v.get_ref<const std::string&>().empty();
    case ojson::value_t::object:
    case ojson::value_t::array: return true;
    default: return false;
  }
}

std::int32_t JsonInt(const ojson& v) {
  // Numbers outside 32 bits give 0 rather than a wrapped value; fractions are cut (2.5 -> 2).
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    return n <= std::uint64_t(INT32_MAX) ? static_cast<std::int32_t>(n) : 0;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    return n >= INT32_MIN && n <= INT32_MAX ? static_cast<std::int32_t>(n) : 0;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The limits lie one beyond the range because the fraction is cut afterwards: 2147483647.9
    // gives 2147483647, while 2147483648.0 gives 0. NaN fails both tests and gives 0 too.
    return d > double(INT32_MIN) - 1 && d < double(INT32_MAX) + 1 ? static_cast<std::int32_t>(d)
                                                                  : 0;
  }
  if (v.is_string()) return StrToIntDef(v.get_ref<const std::string&>(), 0);
  return 0;
}

const ojson* FindMemberNoCase(const ojson& object, std::wstring_view name) {
  // Needed because items() also walks arrays, with the indexes as keys, so a name such as "0"
  // would match there.
  if (!object.is_object()) return nullptr;
  for (const auto& [key, value] : object.items()) {
    // The pointer leads into `object` itself, so it holds only while that lives and is not
    // changed.
    if (WideEqualsNoCase(Utf8ToWide(key), name)) return &value;
  }
  return nullptr;
}

}  // namespace text

#pragma once
// Conversions between text and numbers as the run-time library and Variants do them: decimal
// and $hex integers, reals with '.', the shortest round-trip text of a Double in the library's
// style (15 significant digits, "1E20"), and Variant to a typed value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/Types.h"
#include "script/Value.h"

namespace script {

// Decimal or $hex, optional sign, surrounding blanks allowed; nullopt when not an integer or out
// of Int64's range.
std::optional<std::int64_t> ParseInteger(std::string_view text);
std::optional<double> ParseReal(std::string_view text);
std::string RealToText(double v);

// The name of a Variant's current type for conversion errors ("String", "Integer").
const char* VariantTypeName(const Value& v);
// Variant to a typed value; throws Error "Could not convert variant of type (X) into type (Y)".
std::int64_t VariantToInt(const Value& v, const Type* target);
double VariantToReal(const Value& v);
std::string VariantToStr(const Value& v);
bool VariantToBool(const Value& v);
// Banker's rounding of a Double to Int64 (the library's Round); throws Error when out of range.
std::int64_t RoundReal(double v);
std::int64_t TruncReal(double v);

}  // namespace script

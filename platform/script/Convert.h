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

// Val's reading of a number, which StrToInt and its kin share: blanks (' ') before it, an
// optional sign, then decimal digits or $hex (0x too) for an integer, or digits with an optional
// '.', fraction and exponent for a real; nothing after it. `code` is 0 when the whole text was
// read, otherwise the 1-based position of the first character that does not fit (one past the
// end when the text stops too soon); `value` is then 0. An integer of `bits` 32 takes decimal
// values of Integer's range and hex up to $FFFFFFFF (read as the 32-bit number it is: $FFFFFFFF
// is -1); of 64 bits the same for Int64.
template <typename T>
struct ValResult {
  T value = 0;
  std::int64_t code = 0;
};
ValResult<std::int64_t> ValInteger(std::string_view text, int bits);
ValResult<double> ValReal(std::string_view text);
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

#pragma once
// The library's texts of floating-point numbers beyond FloatToStr: FormatFloat's format strings
// and FloatToStrF's formats. The separators are the library's fixed ones ('.' and ','), so scripts
// see the same text on every machine. Digits are rounded half away from zero, as the library does.
#include <string>

namespace script {

// FloatToStrF's TFloatFormat, in the enumeration's order.
enum class FloatFormat { General, Exponent, Fixed, Number, Currency };

// FormatFloat: sections "positive;negative;zero" of the placeholders 0 and #, '.', ',' (thousands),
// E+ E- e+ e- (scientific) and literal text ('...', "..." or any other character).
std::string FormatFloatText(const std::string& format, double value);
// FloatToStrF: `precision` significant digits (1..18); `digits` the exponent's least digits
// (General, Exponent) or the digits after the point (Fixed, Number, Currency; 0..18).
std::string FloatToStrFText(double value, FloatFormat format, int precision, int digits);

}  // namespace script

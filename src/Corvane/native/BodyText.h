#pragma once
// The typed texts of request and response bodies and of formatted status texts (pure).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace native {

// Typed reads of a body's text; unreadable text gives false, 0 or the zero date-time.
bool ReadBoolText(std::wstring_view text);         // "true"/"false" in any case, or a number
double ReadFloatText(std::wstring_view text);      // "." as decimal point
std::int32_t ReadIntText(std::wstring_view text);  // optional sign; "$" or "0x" for hexadecimal
// "yyyy/m/d" with an optional " h:n:s" (or " h:n") as an OLE automation date.
double ReadDateTimeText(std::wstring_view text);

// Typed writes.
std::wstring FloatText(double value);       // up to 15 significant digits
std::wstring DateTimeText(double oleDate);  // "yyyy/mm/dd hh:nn:ss", 24-hour clock

// One argument of a status-text format.
struct FormatArg {
  enum class Kind { Integer, Float, Text, Pointer, Other } kind = Kind::Integer;
  std::int64_t integer = 0;
  double number = 0;
  std::wstring text;
};

// A format in the usual "%s", "%d" style: %[index:][-][width][.precision]type with the types
// d, u, x, s, f, g, e, n, m, p and "%%". A placeholder that does not fit its argument (or has
// none) throws FormatError.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
std::wstring FormatText(std::wstring_view format, const std::vector<FormatArg>& args);

}  // namespace native

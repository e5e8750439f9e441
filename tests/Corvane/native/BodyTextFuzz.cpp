// Fuzzes the numbers, Booleans and dates that pages send as call arguments and request bodies,
// and the status-text format. What a reader accepts reads back the same from the text the writer
// makes of it; the byte and wide forms of a reader agree on ASCII text; a body's typed reads give
// what the text readers give (their defaults for what they refuse) and read back from their own
// spelling; a format either gives a text or throws FormatError.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "native/BodyText.h"

namespace {

void CheckInteger(std::string_view bytes, std::wstring_view wide, bool ascii) {
  const auto value = text::ParseInt(bytes);
  if (ascii && value != text::ParseInt(wide)) __builtin_trap();
  if (!value) return;
  // Its decimal and hexadecimal texts read back as the same value.
  char decimal[16], hex[16];
  std::snprintf(decimal, sizeof decimal, "%d", int(*value));
  std::snprintf(hex, sizeof hex, "$%X", unsigned(std::uint32_t(*value)));
  if (text::ParseInt(decimal) != value || text::ParseInt(hex) != value) __builtin_trap();
}

void CheckBoolean(std::string_view bytes, std::wstring_view wide, bool ascii) {
  const auto value = text::ParseBool(bytes);
  if (ascii && value != text::ParseBool(wide)) __builtin_trap();
  if (value && text::ParseBool(*value ? "true" : "false") != value) __builtin_trap();
}

// Within the rounding of fifteen significant digits.
bool Close(double a, double b) { return std::fabs(a - b) <= std::fabs(b) * 1e-14; }

void CheckFloat(std::string_view bytes) {
  const auto value = text::ParseFloat(bytes);
  if (!value) return;
  if (!std::isfinite(*value)) __builtin_trap();
  // Fifteen significant digits: the text reads back within their rounding.
  const auto again = text::ParseFloat(text::FloatToText(*value));
  if (!again || !Close(*again, *value)) __builtin_trap();
}

void CheckBodyReads(std::string_view bytes, std::wstring_view wide, bool ascii) {
  const bool b = native::ReadBoolText(wide);
  const std::int32_t i = native::ReadIntText(wide);
  const double f = native::ReadFloatText(wide);
  if (ascii && (b != text::ParseBool(bytes).value_or(false) ||
                i != text::ParseInt(bytes).value_or(0) || f != text::ParseFloat(bytes).value_or(0)))
    __builtin_trap();
  if (native::ReadBoolText(b ? L"TRUE" : L"false") != b ||
      native::ReadIntText(std::to_wstring(i)) != i || !std::isfinite(f) ||
      !Close(native::ReadFloatText(native::FloatText(f)), f))
    __builtin_trap();
}

void CheckDate(std::wstring_view wide) {
  const double date = native::ReadDateTimeText(wide);
  if (!std::isfinite(date)) __builtin_trap();
  if (date == 0) return;
  // Whole seconds: the written text reads back as exactly the same date.
  const std::wstring written = native::DateTimeText(date);
  if (native::ReadDateTimeText(written) != date) __builtin_trap();
  if (native::DateTimeText(native::ReadDateTimeText(written)) != written) __builtin_trap();
}

void CheckFormat(std::wstring_view format) {
  using K = native::FormatArg::Kind;
  static const std::vector<native::FormatArg> kArgs = {
      {K::Integer, -42, 0, L""},    {K::Float, 0, 2.345, L""}, {K::Text, 0, 0, L"text"},
      {K::Pointer, 0x1234, 0, L""}, {K::Other, 0, 0, L""},     {K::Integer, INT64_MIN, 0, L""},
      {K::Float, 0, -1e300, L""}};
  try {
    native::FormatText(format, kArgs);
  } catch (const native::FormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring wide = text::Utf8ToWide(bytes);
  bool ascii = true;
  for (unsigned char c : bytes) ascii = ascii && c < 0x80;
  CheckInteger(bytes, wide, ascii);
  CheckBoolean(bytes, wide, ascii);
  CheckFloat(bytes);
  CheckBodyReads(bytes, wide, ascii);
  CheckDate(wide);
  CheckFormat(wide);
  return 0;
}

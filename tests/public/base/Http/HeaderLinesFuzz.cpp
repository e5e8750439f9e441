// Header texts from servers and callers: splitting must never crash or loop, whatever the text.
// The UTF-8 check every answer header line passes decides whether the line's bytes are read as
// UTF-8: it must say yes exactly for well-formed UTF-8 with a non-ASCII character, that is for
// bytes with such a character that decode and encode back unchanged (the decoder replaces
// whatever is not UTF-8, and the encoder never writes a surrogate).
#include <cstddef>
#include <cstdint>
#include <string>

#include "Http/HeaderLines.h"
#include "Text/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  bool nonAscii = false;
  for (unsigned char c : bytes) nonAscii = nonAscii || c >= 0x80;
  const bool utf8 = nonAscii && text::WideToUtf8(text::Utf8ToWide(bytes)) == bytes;
  if (http::IsNonAsciiUtf8(bytes) != utf8) __builtin_trap();

  const wchar_t delimiters[] = {0, L';', L',', L' ', L'"'};
  const wchar_t delimiter = delimiters[data[0] % 5];
  http::HeaderLines lines;
  lines.SetText(text::Utf8ToWide(bytes), delimiter);
  for (int i = 0; i < lines.Count(); ++i) {
    lines.Value(lines.Name(i));
    lines.SetAt(i, lines.ValueAt(i));
  }
  lines.Text();
  return 0;
}

// Header texts from servers and callers: splitting must never crash or loop, whatever the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Http/HeaderLines.h"
#include "Text/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const wchar_t delimiters[] = {0, L';', L',', L' ', L'"'};
  const wchar_t delimiter = delimiters[data[0] % 5];
  const std::wstring text =
      text::Utf8ToWide(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  http::HeaderLines lines;
  lines.SetText(text, delimiter);
  for (int i = 0; i < lines.Count(); ++i) {
    lines.Value(lines.Name(i));
    lines.SetAt(i, lines.ValueAt(i));
  }
  lines.Text();
  return 0;
}

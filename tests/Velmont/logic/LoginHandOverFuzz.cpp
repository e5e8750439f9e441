// The check of a login text handed over by another program, on arbitrary input: it never
// crashes and always answers one of its codes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "logic/LoginHandOverRules.h"
#include "logic/SecretRules.h"
#include "Text/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text =
      text::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  const int code = velmont::logic::CheckLoginHandOver(text);
  if (code != 0 && (code < 202 || code > 205)) std::abort();
  velmont::logic::RedactJsonSecrets(text);
  return 0;
}

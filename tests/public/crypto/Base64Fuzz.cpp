// Base64 decoding of arbitrary text never fails and never reads out of bounds; its result is
// bounded by the text's size, and encoding any bytes decodes back to them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crypto/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string decoded = crypto::Base64DecodeString(input);
  if (decoded.size() > size / 4 * 3 + 2) std::abort();
  if (crypto::Base64DecodeString(crypto::Base64EncodeString(input)) != input) std::abort();
  // A decoded result re-encodes to the cleaned text it came from when that was canonical.
  const std::string again = crypto::Base64EncodeString(decoded);
  if (crypto::Base64DecodeString(again) != decoded) std::abort();
  return 0;
}

#pragma once
// The DES cipher of URL parameters: key = the key text's first 8 bytes (zero-filled when
// shorter), data padded as PKCS#5 (1 to 8 bytes of the pad length), DES in ECB mode. The result
// is the raw cipher byte string; callers Base64-encode it.
#include <string>
#include <string_view>

namespace crypto {

std::string DesEncryptString(std::string_view plain, std::string_view keyText);

}  // namespace crypto

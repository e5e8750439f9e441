#pragma once
// Reads a DES descriptor file: checks its stored MD5 and deciphers its content with the key
// text (see crypto/OrvoDesContent.h for the layout and the key).
// Any thread may call it; each call has its own cipher.
#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/OrvoDesContent.h"

namespace nimbrel::cryptofile {

// kOrvoOk with `plain` holding the content; kOrvoDigestMismatch; kOrvoReadError when the file
// does not exist, cannot be read or anything else fails. Never throws.
std::int32_t DecryptOrvoFile(const std::wstring& fileName, std::wstring_view keyText,
                             std::string& plain);

}  // namespace nimbrel::cryptofile

#pragma once
// Registry look-ups by path text: a key path and a value name joined by "\", or a key path
// that ends with "\" (then no value). Texts are ANSI.
#include <windows.h>

#include <string>

namespace nimbrel::ostools {

// Whether the key (and, when named, the value) exists under HKEY_CURRENT_USER or else
// HKEY_LOCAL_MACHINE, looking in the default, 32-bit and 64-bit registry views in turn.
bool RegPathExists(const std::string& path);
// The value's content up to its first zero byte (never beyond the data the value holds);
// "(default)" names the key's unnamed value. "" when the key or value cannot be read.
std::string ReadRegPathValue(HKEY root, const std::string& path);

}  // namespace nimbrel::ostools

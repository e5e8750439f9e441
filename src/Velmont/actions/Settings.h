#pragma once
// The framework's configuration store as the business actions read it (wide text here, ANSI
// at the framework's boundary). Any thread.
#include <string>

#include "actions/ActionTypes.h"

namespace velmont::actions {

// GetControlParams: the value, the default when the key is missing, "" when the configuration
// does not exist.
std::wstring Setting(const char* config, const char* section, const char* key,
                     const std::wstring& def = L"");
bool PutSetting(const char* config, const char* section, const char* key,
                const std::wstring& value);

// The product key of a configuration section: "ProductKey" decrypted with the context key
// ("" when missing or on any failure). Two are used: "DyncConfig"/"DyncParams" and
// "DyncConfig"/"MsgCenter".
std::wstring ReadProductKey(ActionHost& host, const char* config, const char* section);

// A text as a URL parameter: DES with the URL key, Base64, then URL-escaped (ANSI).
std::string EncryptUrlParam(const std::wstring& text);

// Milliseconds between 1970-01-01 00:00:00 and the local time now, as decimal text.
std::string MillisecondsSince1970Local();

}  // namespace velmont::actions

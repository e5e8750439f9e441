#pragma once
// Keeping account secrets out of log lines. Pure code.
#include <string>
#include <string_view>

namespace velmont::logic {

// A secret as a log line may show it: "***" and its length ("***(36)"), "" for an empty one.
std::wstring MaskSecret(std::wstring_view secret);

// A JSON text with the values of every member whose name contains "token", "password" or
// "secret" (without regard to case, at any depth) replaced by MaskSecret of the value. A text
// that is not JSON is shown only by its length ("<text of 12 characters>"): it may hold
// anything.
std::wstring RedactJsonSecrets(std::wstring_view jsonText);

}  // namespace velmont::logic

#pragma once
// Small text helpers of the main program's rules (numbers and case folding come from the
// shared value-text rules, Text/ValueText.h). Pure code.
#include <string>
#include <string_view>

namespace velmont::logic {

// Blanks and control characters removed at both ends (bytes of double-byte characters stay).
std::wstring Trim(std::wstring_view text);
std::string Trim(std::string_view text);

}  // namespace velmont::logic

/*
 * Parses a dotted version text into three numbers and compares such triplets.
 */
#include "logic/VersionRules.h"

#include <string>
#include <vector>

#include "Text/ValueText.h"

namespace velmont::logic {

std::optional<VersionTriplet> ParseVersionTriplet(std::wstring_view text) {
  // The empty test guards the access to text[0].
  if (text.empty() || (text[0] != L'V' && text[0] != L'v')) return std::nullopt;
  const auto parts = text::SplitOn(text.substr(1), L'.');
  if (parts.size() < 3) return std::nullopt;
  return VersionTriplet{text::StrToIntDef(parts[0], 0), text::StrToIntDef(parts[1], 0),
                        text::StrToIntDef(parts[2], 0)};
}

bool VersionAtLeast(const VersionTriplet& version, const VersionTriplet& minimum) {
  // The defaulted comparison goes by the order in which the fields are declared, so reordering
  // them would change results: 6.2.0 beats 6.1.9 by its minor part.
  return version >= minimum;
}

}  // namespace velmont::logic

#pragma once
// Version texts of the hand-over checks (the sibling product's own version rule is in
// Binders/KwbSearchRules.h). Pure code.
#include <optional>
#include <string_view>

namespace velmont::logic {

struct VersionTriplet {
  int major = 0;
  int minor = 0;
  int patch = 0;
  auto operator<=>(const VersionTriplet&) const = default;
};

// "V6.1.3" (any case) -> 6, 1, 3. The text must begin with "V"; the parts are the texts before
// each "." of the rest followed by "."; a part that is not a number counts 0; at least three
// parts are needed ("V6.1" and "6.1.3" fail), further parts are ignored.
std::optional<VersionTriplet> ParseVersionTriplet(std::wstring_view text);

// Whether `version` is at least `minimum`, comparing (major, minor, patch) as a whole: V10.0.5
// is newer than 2.1.1 although its minor part is smaller.
bool VersionAtLeast(const VersionTriplet& version, const VersionTriplet& minimum);

}  // namespace velmont::logic

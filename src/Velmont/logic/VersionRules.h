#pragma once
// Version texts of the hand-over checks and of the sibling product's library search. Pure code.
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

// A sibling-product version: an optional leading "V" (any case) and exactly three "."-separated
// integers of 0 to 999 each; nullopt for anything else.
std::optional<VersionTriplet> ParseKwbVersion(std::wstring_view text);
// Negative, 0 or positive as a < b, a == b, a > b, by the whole triplet; a text that is not a
// valid sibling version is less than any valid one (two invalid ones are equal).
int CompareKwbVersion(std::wstring_view a, std::wstring_view b);

}  // namespace velmont::logic

#include "logic/VersionRules.h"

#include <string>
#include <vector>

#include "Text/ValueText.h"

namespace velmont::logic {
namespace {

// The texts before each "." of `text` + ".".
std::vector<std::wstring_view> DotParts(std::wstring_view text) {
  std::vector<std::wstring_view> parts;
  std::size_t start = 0;
  for (std::size_t dot; (dot = text.find(L'.', start)) != std::wstring_view::npos;
       start = dot + 1) {
    parts.push_back(text.substr(start, dot - start));
  }
  parts.push_back(text.substr(start));  // the part the appended "." ends
  return parts;
}

}  // namespace

std::optional<VersionTriplet> ParseVersionTriplet(std::wstring_view text) {
  if (text.empty() || (text[0] != L'V' && text[0] != L'v')) return std::nullopt;
  const auto parts = DotParts(text.substr(1));
  if (parts.size() < 3) return std::nullopt;
  return VersionTriplet{text::StrToIntDef(parts[0], 0), text::StrToIntDef(parts[1], 0),
                        text::StrToIntDef(parts[2], 0)};
}

bool VersionAtLeast(const VersionTriplet& version, const VersionTriplet& minimum) {
  return version >= minimum;
}

std::optional<VersionTriplet> ParseKwbVersion(std::wstring_view text) {
  if (!text.empty() && (text[0] == L'V' || text[0] == L'v')) text.remove_prefix(1);
  const auto parts = DotParts(text);
  if (parts.size() != 3) return std::nullopt;
  int values[3];
  for (int i = 0; i < 3; ++i) {
    const auto v = text::ParseInt(parts[std::size_t(i)]);
    if (!v || *v < 0 || *v > 999) return std::nullopt;
    values[i] = *v;
  }
  return VersionTriplet{values[0], values[1], values[2]};
}

int CompareKwbVersion(std::wstring_view a, std::wstring_view b) {
  const auto va = ParseKwbVersion(a);
  const auto vb = ParseKwbVersion(b);
  if (!va || !vb) return int(bool(va)) - int(bool(vb));
  return *va < *vb ? -1 : (*va == *vb ? 0 : 1);
}

}  // namespace velmont::logic

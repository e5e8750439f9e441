/*
 * Pads version texts to a fixed width so that plain text comparison orders them, with "" standing
 * for a text that does not fit the form.
 */
#include "util/Version.h"

namespace wardmill {

std::wstring NormalizeVersion(std::wstring_view text) {
  if (text.empty() || (text[0] != L'V' && text[0] != L'v')) return {};
  const std::wstring_view rest = text.substr(1);
  const size_t dot1 = rest.find(L'.');
  if (dot1 == std::wstring_view::npos) return {};
  const size_t dot2 = rest.find(L'.', dot1 + 1);
  if (dot2 == std::wstring_view::npos) return {};
  const std::wstring_view major = rest.substr(0, dot1);
  const std::wstring_view minor = rest.substr(dot1 + 1, dot2 - dot1 - 1);
  const std::wstring_view tail = rest.substr(dot2 + 1);
  if (major.empty() || major.size() > 2 || minor.size() != 1 || tail.empty() || tail.size() > 3) {
    return {};
  }
  std::wstring out = L"V";
  if (major.size() == 1) out += L'0';
  out.append(major).append(L".").append(minor).append(L".");
  out.append(3 - tail.size(), L'0').append(tail);
  return out;
}

bool IsNewer(std::wstring_view installed, std::wstring_view candidate) {
  // A malformed candidate becomes "" and is never newer.
  return NormalizeVersion(candidate) > NormalizeVersion(installed);
}

}  // namespace wardmill

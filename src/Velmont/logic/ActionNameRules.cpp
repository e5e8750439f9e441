/*
 * Checks action names as plain text, without touching files or libraries.
 */
#include "logic/ActionNameRules.h"

#include "Text/ValueText.h"

namespace velmont::logic {

// Later dots stay in the method: "a.b.c" gives "a" and "b.c", while "a." gives nullopt.
std::optional<ActionName> SplitActionName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  ActionName parts{text::TrimControl(name.substr(0, dot)), text::TrimControl(name.substr(dot + 1))};
  if (parts.nameSpace.empty() || parts.method.empty()) return std::nullopt;
  return parts;
}

bool IsPlainLibraryName(std::string_view nameSpace) {
  // The loop would accept an empty name, so it is refused here.
  if (nameSpace.empty()) return false;
  for (const char c : nameSpace) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

}  // namespace velmont::logic

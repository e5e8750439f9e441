/*
 * Macros are kept as an ordered list of name and value pairs, and Expand applies them to a text
 * one after another, so their order can change the result.
 */
#include "rules/Macros.h"

#include "Text/Utf.h"
#include "Text/ValueText.h"

namespace rules {

void TMacroList::Reset(std::wstring appDir) {
  items_.clear();
  items_.emplace_back(L"AppDir", std::move(appDir));
}

void TMacroList::Add(std::wstring name, std::wstring value) {
  items_.emplace_back(std::move(name), std::move(value));
}

void TMacroList::SetValue(std::wstring_view name, std::wstring value) {
  for (auto& [n, v] : items_) {
    if (text::WideEqualsNoCase(n, name)) {
      v = std::move(value);
      return;
    }
  }
  items_.emplace_back(std::wstring(name), std::move(value));
}

std::wstring TMacroList::Expand(std::wstring_view text) const {
  std::wstring out(text);
  if (out.find(L"$(") == std::wstring::npos) return out;
  for (const auto& [name, value] : items_) {
    const std::wstring token = L"$(" + name + L")";
    size_t pos = text::FindNoCase(out, token);
    while (pos != std::wstring::npos) {
      out.replace(pos, token.size(), value);
      // Continuing behind the inserted value prevents an endless loop when a value contains its
      // own token. Macros later in the list still see that value: if A is "$(B)", B is expanded
      // only when it follows A.
      pos = text::FindNoCase(out, token, pos + value.size());
    }
  }
  return out;
}

}  // namespace rules

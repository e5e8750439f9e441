#pragma once
// The manifest's macro list: "$(Name)" in a value stands for the macro's value. The list always
// starts with "AppDir" (the library's folder with a trailing backslash). Pure code.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rules {

class TMacroList {
 public:
  // Empties the list down to "AppDir" = appDir.
  void Reset(std::wstring appDir);
  // Appends a macro (a manifest's own macros, in their order).
  void Add(std::wstring name, std::wstring value);
  // Replaces the value of the first macro of that name (without regard to case) or appends one.
  void SetValue(std::wstring_view name, std::wstring value);
  // The text with every "$(name)" of every macro replaced, names matched without regard to
  // case, macros applied in list order. A replaced value is not searched again.
  std::wstring Expand(std::wstring_view text) const;

  const std::vector<std::pair<std::wstring, std::wstring>>& Items() const { return items_; }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> items_;
};

}  // namespace rules

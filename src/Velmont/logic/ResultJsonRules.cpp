/*
 * Builds JSON object texts from parallel lists of names and typed values, with UTF-8 inside the
 * JSON tree and wide text outside.
 */
#include "logic/ResultJsonRules.h"

#include "Text/JsonMembers.h"
#include "Text/Utf.h"

namespace velmont::logic {

std::wstring JsonFromNameValues(const std::vector<std::wstring>& names,
                                const std::vector<text::JsParam>& values) {
  if (names.size() != values.size()) return {};
  text::ojson o = text::ojson::object();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A reference into the object, filled by the visitor below. A repeated name reaches the same
    // member, so its later value wins.
    text::ojson& member = o[text::WideToUtf8(names[i])];
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // Wide text has to be converted first; the other kinds are assigned directly and so keep
          // their JSON kind.
          if constexpr (std::is_same_v<T, std::wstring>) {
            member = text::WideToUtf8(v);
          } else {
            member = v;
          }
        },
        values[i]);
  }
  return text::Utf8ToWide(o.dump());
}

std::wstring LoginAnswer(bool logined, const std::wstring& message) {
  return JsonFromNameValues({L"Logined", L"Msg"}, {logined, message});
}

}  // namespace velmont::logic

#pragma once
// JSON answers of the business actions. Pure code.
#include <string>
#include <vector>

#include "Text/TypedParams.h"

namespace velmont::logic {

// An object with one member per name, the i-th name taking the i-th value (integers, Booleans,
// numbers and texts as their JSON kinds), written compact; "" when the lists differ in length.
std::wstring JsonFromNameValues(const std::vector<std::wstring>& names,
                                const std::vector<text::JsParam>& values);

// {"Logined": <logined>, "Msg": <message>}
std::wstring LoginAnswer(bool logined, const std::wstring& message);

}  // namespace velmont::logic

/*
 * Turns the arguments into one table of names and values: they are joined with ";" and split
 * again, so items spread over several arguments or packed into one read alike.
 */
#include "run/CommandLine.h"

#include "Text/ValueText.h"

namespace wardmill {

CommandLine::CommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring joined;
  for (const auto& argument : arguments) joined.append(argument).append(L";");
  joined = text::Trim(joined);
  size_t start = 0;
  while (start <= joined.size()) {
    size_t end = joined.find(L';', start);
    if (end == std::wstring::npos) end = joined.size();
    const std::wstring item = joined.substr(start, end - start);
    if (!item.empty()) {
      // Only the first "=" splits, so "a=b=c" stores "b=c" under "a".
      const size_t eq = item.find(L'=');
      if (eq == std::wstring::npos) {
        items_.Add(item, L"");
      } else {
        items_.Add(item.substr(0, eq), item.substr(eq + 1));
      }
    }
    start = end + 1;
  }
}

std::wstring CommandLine::GetParam(const std::wstring& name, const std::wstring& fallback) const {
  const std::wstring* value = items_.Find(name);
  return value ? *value : fallback;
}

}  // namespace wardmill

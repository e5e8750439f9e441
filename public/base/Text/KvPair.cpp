#include "KvPair.h"

namespace text {

std::string GetKvPairValue(std::string_view text, std::string_view name,
                           std::string_view defaultValue) {
  std::string needle(name);
  needle += '=';
  for (size_t from = 0;;) {
    const size_t hit = text.find(needle, from);
    if (hit == std::string_view::npos) return std::string(defaultValue);
    if (hit == 0 || text[hit - 1] == ';') {
      const size_t start = hit + needle.size();
      const size_t end = text.find(';', start);
      return DecodeKvValue(text.substr(start, end == std::string_view::npos ? end : end - start));
    }
    from = hit + 1;
  }
}

std::string MakeKvPair(std::string_view name, std::string_view value) {
  std::string pair(name);
  pair += '=';
  pair += EncodeKvValue(value);
  pair += ';';
  return pair;
}

}  // namespace text

/*
 * Reads and writes escaped items for narrow and wide text through two templates. PairValue finds a
 * name together with its "=", accepts the hit only at the start of an item and hands the raw value
 * to the decoder it was given. Pair joins a name and a value that its caller has already encoded.
 */
#include "KvPair.h"

namespace text {
namespace {

template <class Char>
std::basic_string<Char> PairValue(std::basic_string_view<Char> text,
                                  std::basic_string_view<Char> name,
                                  std::basic_string_view<Char> defaultValue,
                                  std::basic_string<Char> (*decode)(std::basic_string_view<Char>)) {
  std::basic_string<Char> needle(name);
  needle += Char('=');
  for (size_t from = 0;;) {
    const size_t hit = text.find(needle, from);
    if (hit == std::basic_string_view<Char>::npos) return std::basic_string<Char>(defaultValue);
    // In "ProcessId=5;Id=7;" the search for "Id=" hits 7 first, after an "s", and goes on to 12,
    // which follows the ";".
    if (hit == 0 || text[hit - 1] == Char(';')) {
      const size_t start = hit + needle.size();
      // The last item may lack its ";": substr then gets npos and takes the rest of the text.
      const size_t end = text.find(Char(';'), start);
      return decode(
          text.substr(start, end == std::basic_string_view<Char>::npos ? end : end - start));
    }
    from = hit + 1;
  }
}

template <class Char>
std::basic_string<Char> Pair(std::basic_string_view<Char> name,
                             std::basic_string<Char> encodedValue) {
  std::basic_string<Char> pair(name);
  pair += Char('=');
  pair += encodedValue;
  pair += Char(';');
  return pair;
}

}  // namespace

std::string GetKvPairValue(std::string_view text, std::string_view name,
                           std::string_view defaultValue) {
  return PairValue<char>(text, name, defaultValue, &DecodeKvValue);
}

std::wstring GetKvPairValueW(std::wstring_view text, std::wstring_view name,
                             std::wstring_view defaultValue) {
  return PairValue<wchar_t>(text, name, defaultValue, &DecodeKvValueW);
}

std::string MakeKvPair(std::string_view name, std::string_view value) {
  return Pair<char>(name, EncodeKvValue(value));
}

std::wstring MakeKvPairW(std::wstring_view name, std::wstring_view value) {
  return Pair<wchar_t>(name, EncodeKvValueW(value));
}

}  // namespace text

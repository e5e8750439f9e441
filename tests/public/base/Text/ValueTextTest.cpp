/*
 * Checks how values are read from text and written to it, and the case-blind search and trimming
 * helpers beside them. The parsers return an empty optional for text they refuse, so a caller can
 * tell a failure from a real 0 or false. StrToIntDef replaces that empty result with the caller's
 * default.
 */
#include <gtest/gtest.h>

#include "Text/ValueText.h"

TEST(ValueText, IntegersAcceptDecimalAndHexOnly) {
  // Leading blanks are skipped but a trailing one is refused. Hex may fill all 32 bits and is
  // taken as a bit pattern, so "$FFFFFFFF" is -1, while decimal must fit the signed range and
  // 2147483648 fails.
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"42", 42},
      {"  -7", -7},
      {"+3", 3},
      {"$1F", 31},
      {"0x10", 16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"12a", std::nullopt},
      {"1.5", std::nullopt},
      {"7 ", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::ParseInt(std::string_view(c.text)), c.value) << c.text;
  }
  EXPECT_EQ(text::StrToIntDef(std::wstring_view(L"x"), 800), 800);
}

TEST(ValueText, BooleansAreWordsOrNumbers) {
  // The words match in either case, and a number is true unless it is 0, so both "-1" and "2" are
  // true. Other words such as "yes" are refused, not read as false.
  struct Case {
    const char* text;
    std::optional<bool> value;
  } cases[] = {{"true", true}, {"FALSE", false},      {"-1", true},      {"0", false},
               {"2", true},    {"yes", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(text::ParseBool(std::string_view(c.text)), c.value) << c.text;
  }
}

TEST(ValueText, FloatsRoundTripInGeneralFormat) {
  EXPECT_EQ(text::FloatToText(1.5), "1.5");
  EXPECT_EQ(text::FloatToText(100), "100");
  EXPECT_EQ(text::FloatToText(1e20), "1E20");
  EXPECT_EQ(text::FloatToText(-2.5e-7), "-2.5E-7");
  // 15 significant digits: a sixteenth switches to the exponent form.
  EXPECT_EQ(text::FloatToText(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(text::FloatToText(123456789012345.0), "123456789012345");
  EXPECT_EQ(text::FloatToText(1e15), "1E15");
  // The decimal separator is the dot, so "1,5" is refused rather than read as 1.
  EXPECT_EQ(text::ParseFloat("2.25"), 2.25);
  EXPECT_EQ(text::ParseFloat(" \t2.25"), 2.25);
  EXPECT_EQ(text::ParseFloat("1E20"), 1e20);
  // A not-a-number text is refused although common library parsers take it.
  EXPECT_FALSE(text::ParseFloat("nan"));
  EXPECT_FALSE(text::ParseFloat("1,5"));
  EXPECT_FALSE(text::ParseFloat(""));
}

TEST(ValueText, FindAndStartsWithIgnoreCase) {
  // The found position counts from the start of the haystack, not from the search start: "AB" in
  // "abcab" from 1 is at 3. An empty needle matches at the end, 3, but not beyond it, 4.
  struct Case {
    const wchar_t *haystack, *needle;
    std::size_t from, found;
  } cases[] = {
      {L"Hello", L"LL", 0, 2},
      {L"abc", L"ABC", 0, 0},  // the whole text
      {L"abcab", L"AB", 1, 3},
      {L"ab", L"abc", 0, std::wstring_view::npos},
      {L"abc", L"", 3, 3},  // an empty needle is found at the end
      {L"abc", L"", 4, std::wstring_view::npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::FindNoCase(c.haystack, c.needle, c.from), c.found)
        << std::wstring_view(c.haystack).size() << " from " << c.from;
  }
  EXPECT_TRUE(text::StartsWithNoCase(L"Abc", L"aBC"));
  EXPECT_TRUE(text::StartsWithNoCase(L"Abc", L""));
  // A prefix longer than the text is a plain mismatch.
  EXPECT_FALSE(text::StartsWithNoCase(L"ab", L"abc"));
  EXPECT_FALSE(text::StartsWithNoCase(L"xbc", L"ab"));
}

TEST(ValueText, TrimCutsBlanksTabsAndLineEndsAtBothEnds) {
  const struct {
    const wchar_t *text, *trimmed;
  } rows[] = {
      {L"\r\na b\r\n", L"a b"},
      {L"\ra\r", L"a"},
      {L"\na\n", L"a"},
      {L" \t\r\n a\tb \n\r\t ", L"a\tb"},
      {L"\r\n\r\n", L""},
      {L"", L""},
      {L"a", L"a"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(text::Trim(row.text), row.trimmed) << std::wstring_view(row.text).size();
  }
  // Trim takes away just blanks, tabs and line ends; TrimControl below is the one that cuts other
  // control characters.
  EXPECT_EQ(text::Trim(std::string_view(" \t\x01a b\r\n")), "\x01a b") << "other controls stay";
}

// Every character up to the space goes, at the ends asked for; bytes of double-byte characters
// (above 0x7F) are text. The wide form follows the same rule.
TEST(ValueText, TrimControlCutsControlCharactersAndSpacesAtTheEndsAskedFor) {
  using namespace std::string_view_literals;
  using E = text::TrimEnds;
  // The sv suffix keeps the zero character at the end of the first row, which a plain C string
  // would lose. In the second row the bytes 0xB0 and 0xA1 are negative as signed char, so a signed
  // comparison with the space would wrongly cut them.
  const struct {
    std::string_view text;
    E ends;
    std::string_view trimmed;
  } rows[] = {
      {"\x01\x1f a\x7f b \x0b\0"sv, E::Both, "a\x7f b"sv},
      {"\xb0\xa1 \t"sv, E::Both, "\xb0\xa1"sv},
      {" \t a \t "sv, E::Left, "a \t "sv},
      {" \t a \t "sv, E::Right, " \t a"sv},
      {"\x02\x03"sv, E::Both, ""sv},
  };
  // Going through unsigned char keeps 0xB0 as 0x00B0; direct widening of a signed char would give
  // 0xFFB0.
  auto widened = [](std::string_view bytes) {
    std::wstring out;
    for (char c : bytes) out += wchar_t(static_cast<unsigned char>(c));
    return out;
  };
  for (const auto& row : rows) {
    EXPECT_EQ(text::TrimControl(row.text, row.ends), row.trimmed) << row.text.size();
    EXPECT_EQ(text::TrimControl(widened(row.text), row.ends), widened(row.trimmed));
  }
}

// The run-time library and the host interface: formatting, string routines (also on double-byte
// ANSI text), dates, the injected hooks, and calling into a compiled script from the host.
#include <gtest/gtest.h>

#include "ScriptHarness.h"
#include "script/Classes.h"

using script_test::RunText;

namespace {

// GBK lead bytes: the trail byte of such a character may be an ASCII letter or '}'.
bool GbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Rows of statements and the expression shown after them; when they fail, the error's class and
// message are shown instead. `prelude` runs before each row's statements.
struct Row {
  // Pasted into the script's try block before the ShowMessage call, so it ends with its own
  // semicolon and can use just the variables that ExpectRows declares. It is empty when the
  // expression needs no preparation.
  const char* statements;
  // Must yield a string, because it becomes the argument of ShowMessage; that is why the rows wrap
  // numbers in IntToStr or FloatToStr and Booleans in BoolToStr.
  const char* expression;
  // Compared byte for byte. Several answers are often joined without a separator: "412" in the
  // date rows is DayOfWeek's 4 followed by HoursBetween's 12.
  const char* shown;
};

// Builds a complete script for each row and runs it through RunText with the shared env, so script
// variables start anew while settings made in env apply to the whole range. An exception is
// handled inside the script: for Ln(0) the handler shows "EZeroDivide: Floating point division by
// zero", and the run still has to count as successful. A failed ASSERT leaves just this function:
// the remaining rows of the range are skipped, but the calling test goes on.
void ExpectRows(const Row* begin, const Row* end, script::Environment& env,
                const std::string& prelude = "") {
  // The range is half open: end is not read, and begin equal to end runs nothing.
  for (const Row* r = begin; r != end; ++r) {
    // Rows all fail at the same source lines below, so this trace is what tells which row went
    // wrong.
    SCOPED_TRACE(std::string(r->statements) + " " + r->expression);
    // The Word variables receive the results of DecodeDate and DecodeTime, and b is a Byte so that
    // Succ(b) at 255 can be seen to wrap to 0. The prelude stands before the try: an exception
    // raised there is not shown as a row's text but ends the run, which the check of out.ran
    // reports.
    const auto out = RunText(
        "var y, mo, d, h, mi, s, ms: Word; b: Byte; i: Integer; x: Double; l, m: TStringList;\n"
        "begin\n  " +
            prelude + "\n  try\n    " + r->statements + "\n    ShowMessage(" + r->expression +
            ");\n  except on E: Exception do ShowMessage(E.ClassName + ': ' + E.Message); end;\n"
            "end.",
        &env);
    // Compilation is checked before the run, and the run before the text, so the first failure
    // printed is the cause. Google Test evaluates the streamed message just when the assertion
    // fails, so messages.back() is not reached after a successful compile, when the list may be
    // empty.
    ASSERT_TRUE(out.compiled) << out.messages.back();
    ASSERT_TRUE(out.ran) << out.error.message;
    // Not fatal, unlike the two checks above: a wrong text is reported and the loop goes on with
    // the next row.
    EXPECT_EQ(out.shown, r->shown);
  }
}

// Short form for a routine whose answer needs no statements first. RoutinesAnswer turns it into a
// Row with empty statements, so exceptions appear in the same "class: message" form.
struct Call {
  const char* expression;
  const char* result;
};

const Call kCalls[] = {
    {"Format('%d items, %s', [3, 'ok'])", "3 items, ok"},
    {"Format('[%5d][%-5d][%.3d][%d]', [42, 42, 7, -12])", "[   42][42   ][007][-12]"},
    {"Format('%x %X %.4x %x', [255, 255, 10, -1])", "FF FF 000A FFFFFFFF"},
    {"Format('%f|%.1f|%8.3f', [1.5, 2.26, 3.14159])", "1.50|2.3|   3.142"},
    {"Format('%.2s|%%|%1:s%0:s', ['abc', 'd'])", "ab|%|dabc"},
    // One rounding rule, half away from zero, for Format and FormatFloat.
    {"Format('%.1f|%.0f|%.0f|%.2f|%.1f', [1.25, 2.5, -2.5, 1.005, 0.05]) + ' ' + "
     "FormatFloat('0.0', 1.25) + FormatFloat('0', 2.5)",
     "1.3|3|-3|1.00|0.1 1.33"},
    {"Format('%e|%.3e|%e|%g|%g|%.2g|%g', [1234.5, -0.000123456, 0.0, 0.5, 1E20, 123.456, "
     "0.00001])",
     "1.23450000000000E+003|-1.23E-004|0.00000000000000E+000|0.5|1E20|1.2E2|1E-5"},
    {"Format('%n|%.0n|%m|%.1m', [1234567.891, 1234.5, -1234.5, 2.25])",
     "1,234,567.89|1,235|-$1,234.50|$2.3"},
    {"Format('[%*d][%-*d][%.*f][%*.*f]', [5, 42, 4, 7, 1, 2.25, 8, 3, 3.14159])",
     "[   42][7   ][2.3][   3.142]"},
    {"Format('%*d', ['x', 1])",
     "EConvertError: Format '%*d' invalid or incompatible with argument"},
    // Integers read as Val reads them: blanks before only, hex keeps its 32 bits.
    {"IntToStr(StrToInt('$FFFFFFFF')) + ' ' + IntToStr(StrToIntDef('12 ', -1)) + "
     "IntToStr(StrToIntDef('2147483648', 7)) + IntToStr(StrToInt('-2147483648')) + "
     "BoolToStr(TryStrToInt(' 5 ', i), True)",
     "-1 -17-2147483648False"},
    {"IntToStr(StrToInt('12 '))", "EConvertError: '12 ' is not a valid integer value"},
    {"AdjustLineBreaks('a'#10'b'#13'c'#13#10'd'#10#13'e') + '|' + "
     "AdjustLineBreaks('a'#13#10'b'#13'c', tlbsLF)",
     "a\r\nb\r\nc\r\nd\r\n\r\ne|a\nb\nc"},
    // \xD5\x5C is one double-byte character whose trail byte is '\'.
    {"IntToStr(LastDelimiter('.\\', 'C:\\a.b\\c')) + IntToStr(LastDelimiter('\\', 'x\\'#$D5#$5C)) "
     "+ "
     "IntToStr(LastDelimiter('z', 'abc'))",
     "720"},
    {"FloatToStr(0.1) + ' ' + FloatToStr(-2.5E-7) + ' ' + FloatToStr(100)", "0.1 -2.5E-7 100"},
    {"Copy('hello', 0, 2) + Copy('hello', 4, 10) + Copy('hello', 9, 1) + Copy('hello', 2, -1)",
     "helo"},
    {"IntToStr(Pos('lo', 'hello')) + IntToStr(Pos('', 'x')) + IntToStr(Pos('z', 'hello'))", "400"},
    {"'[' + Trim('  a b '#9) + ']'", "[a b]"},
    {"StringReplace('Aa-aA', 'a', 'x', [rfReplaceAll, rfIgnoreCase]) + ' ' + "
     "StringReplace('Aa-aA', 'a', 'x', [])",
     "xx-xx Ax-aA"},
    {"IntToStr(StrToIntDef('$1F', 0)) + IntToStr(StrToIntDef('zz', -1)) + "
     "IntToStr(StrToIntDef('99999999999', 5)) + IntToStr(StrToInt(' -42'))",
     "31-15-42"},
    {"FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', 45000.5)", "2023-03-15 12:00:00.000"},
    {"FormatDateTime('dddd d mmmm yy, h:m', 45000.75)", "Wednesday 15 March 23, 18:0"},
    {"FormatDateTime('\"day\" d/m/yyyy', 2)", "day 1/1/1900"},
    // Double-byte text: the trail byte 'a' of \xB0\x61 is neither folded nor matched.
    {"UpperCase(#$B0'ab') + LowerCase(#$C1'AB')",
     "\xB0"
     "aB\xC1"
     "Ab"},
    {"IntToStr(Pos('a', #$B0'a' + 'a'))", "3"},
    {"StringReplace(#$B0'a' + 'a', 'a', 'x', [rfReplaceAll])",
     "\xB0"
     "ax"},
    {"IntToHex(255, 4) + ' ' + IntToHex(-1, 2) + ' ' + QuotedStr('it''s') + ' ' + "
     "BoolToStr(True) + BoolToStr(False, True)",
     "00FF FFFFFFFF 'it''s' -1False"},
    {"FloatToStr(StrToFloat(' 2.5 ') * 2) + FloatToStr(StrToFloatDef('x', -1)) + "
     "IntToStr(CompareText('abc', 'ABD')) + IntToStr(Ord(SameText('Ab', 'aB'))) + "
     "'[' + TrimLeft('  a ') + '|' + TrimRight(' a  ') + ']' + StringOfChar('*', 3)",
     "5-1-11[a | a]***"},
    {"ExtractFilePath('C:\\a\\b.txt') + '|' + ExtractFileName('C:\\a\\b.txt') + '|' + "
     "ExtractFileExt('x.tar.gz') + '|' + ChangeFileExt('C:\\a.b\\c', '.ini') + '|' + "
     "ExtractFileDir('C:\\a\\b') + '|' + ExtractFileDir('C:\\b') + '|' + "
     "IncludeTrailingPathDelimiter('C:\\a') + ExcludeTrailingBackslash('d\\')",
     "C:\\a\\|b.txt|.gz|C:\\a.b\\c.ini|C:\\a|C:\\|C:\\a\\d"},
    // \xD5\x5C is one double-byte character whose trail byte is '\'.
    {"ExtractFileName('C:\\\xD5\x5C') + '|' + IncludeTrailingPathDelimiter('\xD5\x5C')",
     "\xD5\x5C|\xD5\x5C\\"},
    // AnsiCompareText orders as CompareText without the host's system; CompareText compares in
    // upper case, so '_' comes after the letters.
    {"IntToStr(AnsiPos('a', #$B0'a' + 'a')) + ' ' + IntToStr(AnsiCompareText('abc', 'ABD')) + "
     "IntToStr(AnsiCompareText('B', 'a')) + IntToStr(AnsiCompareText('x', 'X')) + ' ' + "
     "BoolToStr(AnsiSameText('Ab', 'aB'), True) + ' ' + IntToStr(CompareText('_', 'a')) + "
     "IntToStr(CompareText('a', 'B'))",
     "3 -110 True 1-1"},
    {"VarToStr(Null) + IntToStr(VarType(Null)) + IntToStr(VarType(Unassigned)) + "
     "IntToStr(VarType(1)) + IntToStr(VarType('s')) + BoolToStr(VarIsNull(Null + 1), True) + "
     "BoolToStr(VarIsEmpty(Unassigned), True) + VarToStrDef(Null, 'd')",
     "103256TrueTrued"},
};

// The calls go to ExpectRows one at a time, so a call that fails to compile or run does not keep
// the later ones from being tried.
TEST(Library, RoutinesAnswer) {
  script::Environment env;
  // Set before the first script is compiled, because the expected bytes of the double-byte rows
  // rest on it. The lead bytes used there, 0xB0, 0xC1 and 0xD5, lie within GbkLead's range of 0x81
  // to 0xFE.
  env.isLeadByte = GbkLead;
  script::RegisterDateUtils(env);
  for (const Call& c : kCalls) {
    const Row row{"", c.expression, c.result};
    // A single object counts as an array of one element, so &row + 1 is a valid end pointer for
    // the range.
    ExpectRows(&row, &row + 1, env);
  }
}

// Ordinals, arithmetic and the texts of numbers.
const Row kNumberRows[] = {
    {"b := 255;",
     "Succ('a') + UpCase('q') + UpCase('1') + ' ' + IntToStr(Pred(10)) + ' ' + "
     "IntToStr(Ord(Succ(dupIgnore))) + BoolToStr(Succ(False), True) + ' ' + IntToStr(Succ(b)) + "
     "BoolToStr(Odd(7), True) + BoolToStr(Odd(-4), True)",
     "bQ1 9 1True 0TrueFalse"},
    {"", "IntToStr(Sqr(7)) + ' ' + FloatToStr(Sqr(1.5)) + ' ' + IntToStr(Sqr(65536))", "49 2.25 0"},
    // Sqr of a Cardinal is an Int64: it does not wrap at 32 bits.
    {"", "IntToStr(Sqr(Cardinal(65536))) + ' ' + IntToStr(Sqr(Cardinal(3000000000)))",
     "4294967296 9000000000000000000"},
    {"", "FloatToStr(Sqrt(0))", "0"},
    {"",
     "FloatToStr(Sqrt(2.25)) + ' ' + FloatToStr(Int(-2.7)) + ' ' + FloatToStr(Frac(-2.75)) + ' ' + "
     "FloatToStr(Exp(0)) + ' ' + FloatToStr(Ln(Exp(2))) + ' ' + FloatToStr(Sin(0)) + ' ' + "
     "FloatToStr(Cos(0)) + ' ' + FormatFloat('0.0000000000', Pi)",
     "1.5 -2 -0.75 1 2 0 1 3.1415926536"},
    {"", "FloatToStr(Sqrt(-1))", "EInvalidOp: Invalid floating point operation"},
    {"", "FloatToStr(Ln(0))", "EZeroDivide: Floating point division by zero"},
    {"", "FloatToStr(Ln(-1))", "EInvalidOp: Invalid floating point operation"},
    {"", "FloatToStr(Exp(1000))", "EOverflow: Floating point overflow"},
    // The library's generator: a run that does not call Randomize repeats its sequence.
    {"i := Random(100); i := i * 100 + Random(100);", "IntToStr(i) + ' ' + IntToStr(Random(0))",
     "3 0"},
    {"Randomize; b := 1;\n  for i := 1 to 1000 do begin x := Random;\n"
     "    if (x < 0) or (x >= 1) or (Random(7) < 0) or (Random(7) > 6) then b := 0; end;",
     "IntToStr(b)", "1"},
    {"",
     "FormatFloat('#,##0.00', 1234567.891) + '|' + FormatFloat('0.00', 0.125) + '|' + "
     "FormatFloat('#.##', 0.5) + '|' + FormatFloat('0000', 12) + '|' + "
     "FormatFloat('0.00E+00', 12345) + '|' + FormatFloat('00.0E-0', 0.000123)",
     "1,234,567.89|0.13|.5|0012|1.23E+04|12.3E-5"},
    {"",
     "FormatFloat('#,##0.00;(#,##0.00);zero', -1234.5) + '|' + "
     "FormatFloat('#,##0.00;(#,##0.00);zero', 0) + '|' + FormatFloat('0.0', -0.01) + '|' + "
     "FormatFloat('\"$\"0.00', 2.5) + '|' + FormatFloat('', 1.5) + '|' + FormatFloat('0.00', "
     "1.005)",
     "(1,234.50)|zero|0.0|$2.50|1.5|1.00"},
    {"",
     "FloatToStrF(1234.5678, ffFixed, 6, 2) + '|' + FloatToStrF(1234.5678, ffFixed, 4, 2) + '|' + "
     "FloatToStrF(1234.5, ffExponent, 5, 3) + '|' + FloatToStrF(1234567.891, ffNumber, 15, 2) + "
     "'|' + FloatToStrF(1E20, ffGeneral, 15, 0) + '|' + FloatToStrF(1 / 3, ffGeneral, 4, 0) + "
     "'|' + FloatToStrF(-1234.5, ffCurrency, 15, 2)",
     "1234.57|1235.00|1.2345E+003|1,234,567.89|1E20|0.3333|-$1,234.50"},
    {"",
     "IntToStr(StrToInt64('9007199254740993')) + ' ' + IntToStr(StrToInt64('-$10')) + ' ' + "
     "BoolToStr(TryStrToInt('$1F', i), True) + IntToStr(i) + "
     "BoolToStr(TryStrToInt('1.5', i), True) + IntToStr(i) + "
     "BoolToStr(TryStrToInt('99999999999', i), True)",
     "9007199254740993 -16 True31False0False"},
    {"", "IntToStr(StrToInt64('1e3'))", "EConvertError: '1e3' is not a valid integer value"},
    {"",
     "BoolToStr(StrToBoolDef('yes', True), True) + BoolToStr(StrToBoolDef('FALSE', True), True) + "
     "BoolToStr(StrToBoolDef('0', True), True) + BoolToStr(StrToBoolDef('', False), True)",
     "TrueFalseFalseFalse"},
};

TEST(Library, OrdinalArithmeticAndNumberRoutines) {
  script::Environment env;
  // The whole table goes in as one range, so a row that fails to compile or run hides the rows
  // after it, while a row with a wrong text does not.
  ExpectRows(std::begin(kNumberRows), std::end(kNumberRows), env);
}

// Dates and times (45000 is Wednesday 2023-03-15) and the DateUtils unit.
const Row kDateRows[] = {
    {"",
     "DateToStr(45000.75) + ' ' + TimeToStr(45000.75) + ' ' + DateTimeToStr(EncodeDate(2024, 2, "
     "29) + EncodeTime(8, 5, 0, 0))",
     "2023-03-15 18:00:00 2024-02-29 08:05:00"},
    {"",
     "DateToStr(IncMonth(EncodeDate(2024, 1, 31))) + ' ' + DateToStr(IncDay(45000, -15)) + ' ' + "
     "DateToStr(IncYear(EncodeDate(2024, 2, 29))) + ' ' + DateToStr(StrToDate('2023/3/5'))",
     "2024-02-29 2023-02-28 2025-02-28 2023-03-05"},
    {"",
     "IntToStr(DaysBetween(EncodeDate(2023, 1, 1), EncodeDate(2024, 1, 1) + 0.9)) + ' ' + "
     "IntToStr(YearOf(45000)) + '-' + IntToStr(MonthOf(45000)) + '-' + IntToStr(DayOf(45000)) + "
     "' ' + IntToStr(DayOfWeek(45000)) + IntToStr(HoursBetween(45000, 45000.5))",
     "365 2023-3-15 412"},
    // Years outside 2000-2099 and the leap years of centuries.
    {"",
     "FloatToStr(EncodeDate(1999, 12, 31)) + ' ' + DateToStr(EncodeDate(1900, 3, 1)) + ' ' + "
     "DateToStr(EncodeDate(2100, 2, 28) + 1) + ' ' + BoolToStr(IsLeapYear(2000), True) + "
     "BoolToStr(IsLeapYear(1900), True)",
     "36525 1900-03-01 2100-03-01 TrueFalse"},
    {"", "DateToStr(EncodeDate(10000, 1, 1))", "EConvertError: Invalid argument to date encode"},
    {"", "TimeToStr(EncodeTime(24, 0, 0, 0))", "EConvertError: Invalid argument to time encode"},
    {"", "DateToStr(4000000)", "EConvertError: Invalid date and time"},
    {"", "IntToStr(DaysInAMonth(2023, 13))", "EConvertError: Invalid argument to date encode"},
    {"",
     "DateTimeToStr(StrToDateTime('2023-03-15')) + '|' + "
     "DateTimeToStr(StrToDateTime('2023-03-15 12:30'))",
     "2023-03-15|2023-03-15 12:30:00"},
    {"", "TimeToStr(StrToTime('12:'))", "EConvertError: '12:' is not a valid time"},
    {"", "TimeToStr(StrToTime('12:30 x'))", "EConvertError: '12:30 x' is not a valid time"},
    {"", "TimeToStr(StrToTime(''))", "EConvertError: '' is not a valid time"},
    {"",
     "FloatToStr(TimeOf(-1.25)) + ' ' + DateTimeToStr(IncMonth(EncodeDate(2024, 1, 31) + 0.5)) + "
     "' ' + IntToStr(HoursBetween(EncodeTime(1, 0, 0, 0), 0)) + ' ' + "
     "IntToStr(HoursBetween(45001, 45000)) + ' ' + IntToStr(DaysInAMonth(2024, 2))",
     "0.25 2024-02-29 12:00:00 1 24 29"},
    {"x := EncodeDate(2024, 2, 29) + EncodeTime(13, 14, 15, 678);\n"
     "  DecodeDate(x, y, mo, d); DecodeTime(x, h, mi, s, ms);",
     "IntToStr(y) + '-' + IntToStr(mo) + '-' + IntToStr(d) + ' ' + IntToStr(h) + ':' + "
     "IntToStr(mi) + ':' + IntToStr(s) + '.' + IntToStr(ms)",
     "2024-2-29 13:14:15.678"},
    {"",
     "IntToStr(DayOfTheWeek(EncodeDate(2023, 3, 19))) + IntToStr(DayOfWeek(EncodeDate(2023, 3, "
     "19))) + ' ' + BoolToStr(Yesterday = Date - 1, True) + ' ' + "
     "DateTimeToStr(EncodeDateTime(2024, 2, 29, 8, 5, 9, 0))",
     "71 True 2024-02-29 08:05:09"},
    {"",
     "IntToStr(CompareDate(45000.9, 45000.1)) + IntToStr(CompareDate(45000.9, 45001)) + "
     "IntToStr(CompareDate(45002, 45001.5)) + ' ' + FloatToStr(StartOfTheDay(45000.75)) + ' ' + "
     "BoolToStr(IsSameDay(45000.99, 45000.2), True) + BoolToStr(IsSameDay(45001, 45000.2), True)",
     "0-11 45000 TrueFalse"},
    // ISO weeks: 2021-01-03 (a Sunday) and 2020-12-31 lie in 2020's week 53, 2024-12-30 in
    // 2025's first week.
    {"",
     "IntToStr(WeekOf(45000)) + ' ' + IntToStr(WeekOf(EncodeDate(2021, 1, 3))) + ' ' + "
     "IntToStr(WeekOf(EncodeDate(2020, 12, 31))) + ' ' + IntToStr(WeekOf(EncodeDate(2024, 12, "
     "30))) + ' ' + IntToStr(WeekOf(EncodeDate(2023, 1, 2)))",
     "11 53 53 1 1"},
    // 2026 begins on a Thursday: it has 53 weeks, its first begins on 2025-12-29, and its last
    // ends on 2027-01-03.
    {"",
     "IntToStr(WeekOf(EncodeDate(2025, 12, 29))) + IntToStr(WeekOf(EncodeDate(2026, 1, 1))) + "
     "IntToStr(WeekOf(EncodeDate(2026, 1, 4))) + IntToStr(WeekOf(EncodeDate(2026, 1, 5))) + ' ' + "
     "IntToStr(WeekOf(EncodeDate(2026, 12, 31))) + IntToStr(WeekOf(EncodeDate(2027, 1, 3))) + "
     "IntToStr(WeekOf(EncodeDate(2027, 1, 4)))",
     "1112 53531"},
    // An hour made with EncodeTime is one hour, on a date too; a moment less is none.
    {"",
     "IntToStr(HoursBetween(EncodeDate(2026, 3, 1) + EncodeTime(13, 0, 0, 0), EncodeDate(2026, "
     "3, 1) + EncodeTime(12, 0, 0, 0))) + IntToStr(HoursBetween(EncodeTime(2, 0, 0, 0), "
     "EncodeTime(1, 0, 0, 0))) + IntToStr(HoursBetween(EncodeTime(1, 0, 0, 0), EncodeTime(1, 59, "
     "59, 999)))",
     "110"},
    {"",
     "IntToStr(DaysInMonth(EncodeDate(2024, 2, 10))) + IntToStr(DaysInMonth(EncodeDate(2100, 2, "
     "1))) + ' ' + DateTimeToStr(StartOfTheMonth(45000.75)) + ' ' + "
     "FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', EndOfTheMonth(EncodeDate(2024, 2, 3)))",
     "2928 2023-03-01 2024-02-29 23:59:59.999"},
};

// DayOfWeek counts from Sunday as 1 and DayOfTheWeek from Monday as 1, so Sunday 2023-03-19 gives
// "71". DaysBetween and HoursBetween drop the fraction and ignore the order of their arguments:
// 365.9 days count as 365, and 45001 against 45000 is 24 hours. IncMonth and IncYear clamp the day
// to the target month, taking 2024-01-31 to 2024-02-29 and 2024-02-29 to 2025-02-28. DateTimeToStr
// leaves out a time of midnight.
TEST(Library, DateAndDateUtilsRoutines) {
  script::Environment env;
  // Has to come before ExpectRows, since the rows are compiled against what env holds at that
  // moment.
  script::RegisterDateUtils(env);
  ExpectRows(std::begin(kDateRows), std::end(kDateRows), env);
}

// \xB0\x41 and \xB0\x61 are two characters whose trail bytes differ only as 'A' and 'a' do: a
// string list that ignores case must still tell them apart.
TEST(Library, StringListsIgnoreCaseOnlyInSingleByteCharacters) {
  script::Environment env;
  env.isLeadByte = GbkLead;
  // The script spells the lead byte as #$B0, so its source is plain ASCII and the lexer meets no
  // double-byte character. What is tested is the list's own comparison, in IndexOf for whole items
  // and in Values for the name before '='.
  const auto out = RunText(
      "var l: TStringList;\n"
      "begin l := TStringList.Create; l.Add(#$B0'A=1'); l.Add('KEY=2');\n"
      "  ShowMessage(IntToStr(l.IndexOf(#$B0'a=1')) + IntToStr(l.IndexOf('key=2')) +\n"
      "    '[' + l.Values[#$B0'a'] + ']' + l.Values['Key']); end.",
      &env);
  ASSERT_TRUE(out.ran) << out.error.message;
  // In order: -1 because \xB0\x61 does not match the stored \xB0\x41, 1 for 'key=2' matching
  // 'KEY=2', empty brackets because no name matches \xB0\x61, and 2 as the value found for 'Key'.
  EXPECT_EQ(out.shown, "-11[]2");
}

// String lists: each row starts with a fresh list `l`.
const Row kListRows[] = {
    // Sorted lists: where an item is or would go, Add's index, the duplicates rules.
    {"l.Sorted := True; l.Add('b'); l.Add('d'); i := l.Add('c');",
     "IntToStr(i) + ' ' + IntToStr(l.IndexOf('B')) + ' ' + IntToStr(l.IndexOf('a')) + ' ' + "
     "BoolToStr(l.Find('C', i), True) + IntToStr(i) + ' ' + BoolToStr(l.Find('cc', i), True) + "
     "IntToStr(i) + ' ' + BoolToStr(l.Find('z', i), True) + IntToStr(i)",
     "1 0 -1 True1 False2 False3"},
    {"i := l.Add('b'); i := i * 10 + l.Add('a');", "IntToStr(i) + ' ' + l.CommaText", "1 b,a"},
    {"l.Sorted := True; l.Add('x'); l.Add('y'); i := l.Add('X');",
     "IntToStr(i) + ' ' + l.CommaText", "0 x,y"},
    {"l.Sorted := True; l.Duplicates := dupAccept; m := TStringList.Create;"
     "l.Objects[l.Add('b')] := m; l.Add('a'); i := l.Add('B');",
     "IntToStr(i) + ' ' + l.CommaText + ' ' + BoolToStr(l.Objects[1] = m, True)", "2 a,b,B True"},
    {"l.Sorted := True; l.Duplicates := dupError; l.Add('x'); l.Add('X');", "l.CommaText",
     "EStringListError: String list does not allow duplicates"},
    {"l.AddStrings(nil);", "l.CommaText", "EAccessViolation: Nil object reference"},
    // CommaText and DelimitedText: quoting, an empty item written empty, reading back.
    {"l.Add('say \"hi\"'); l.Add('plain'); l.Add('');", "l.CommaText", "\"say \"\"hi\"\"\",plain,"},
    {"l.Add(''); l.Add('x'); l.Add(''); l.Add('a b');", "l.CommaText", ",x,,\"a b\""},
    {"l.Add('');", "l.CommaText + ' ' + IntToStr(l.Count)", "\"\" 1"},
    {"l.Add('a'); l.Clear;", "'[' + l.CommaText + '] ' + IntToStr(l.Count)", "[] 0"},
    {"l.Delimiter := ';'; l.QuoteChar := ''''; l.Add('a;b'); l.Add(''); l.Add('c');",
     "l.DelimitedText", "'a;b';;c"},
    {"l.CommaText := '\"say \"\"hi\"\"\",plain,';",
     "IntToStr(l.Count) + ' ' + l[0] + '|' + l[1] + '|' + l[2]", "3 say \"hi\"|plain|"},
    {"l.CommaText := '\"\"';", "IntToStr(l.Count) + ' [' + l[0] + ']'", "1 []"},
    {"l.CommaText := '\"ab\"cd,e';", "l[0] + '|' + l[1]", "ab|e"},
    {"l.CommaText := 'a b,c';", "IntToStr(l.Count) + ' ' + l[0] + '|' + l[1] + '|' + l[2]",
     "3 a|b|c"},
    // StrictDelimiter: only the delimiter ends an item, blanks stay (CommaText keeps the old
    // rules).
    {"l.StrictDelimiter := True; l.Delimiter := ';'; l.DelimitedText := ' a b;\"c;d\"; e';",
     "IntToStr(l.Count) + '[' + l[0] + '][' + l[1] + '][' + l[2] + '] ' + l.DelimitedText + ' ' + "
     "l.CommaText",
     "3[ a b][c;d][ e]  a b;\"c;d\"; e \" a b\",c;d,\" e\""},
    {"l.Add(''); l.Add('x'); l.Add(''); m := TStringList.Create; m.CommaText := l.CommaText;",
     "IntToStr(m.Count) + ' [' + m[0] + '|' + m[1] + '|' + m[2] + ']'", "3 [|x|]"},
};

// In the first row 'c' goes in at index 1 between b and d; Find then reports 1 for 'C', and for
// the absent 'cc' and 'z' it returns False but still sets i to the places they would take, 2 and
// 3. By default a sorted list ignores a duplicate, and Add returns the index of the item already
// there. With dupAccept, adding 'a' shifts 'b' to index 1 and its object moves along. A lone empty
// item is written as "" so that it reads back as one item and not as an empty list.
TEST(Library, StringListsKeepOrderDuplicatesAndDelimitedTexts) {
  script::Environment env;
  // The prelude runs in each row's script, so no items, sort flags or delimiters pass from one row
  // to the next. The second list, m, is created just by the rows that use it.
  ExpectRows(std::begin(kListRows), std::end(kListRows), env, "l := TStringList.Create;");
}

// A host fills a list it mirrors (a memo's lines) with FillStrings: the items are replaced.
TEST(Library, FillStringsReplacesTheItems) {
  // Declared before the list, and so destroyed after it, because the list is built with a class
  // taken from env. No script runs in this test; the list is used directly from C++.
  script::Environment env;
  script::StringList list(env.FindClass("tstringlist"));
  // An item that has to disappear: if FillStrings appended, the count below would be 4 instead of
  // 3.
  list.Add("old");
  script::FillStrings(list, {"a", "", "b"});
  ASSERT_EQ(list.items.size(), 3u);
  // The arguments are the delimiter and the quote character. The empty middle item shows as
  // nothing between two commas, which proves it was kept.
  EXPECT_EQ(list.DelimitedText(',', '"'), "a,,b");
}

// The script has no try block, so the exception ends the run and reaches the host in out.error.
// The message comes without the class name there; the table rows show "EConvertError: " because
// their handler adds it. The mismatch is found at run time, so compiling must still succeed.
TEST(Library, FormatRejectsAMismatchedArgument) {
  const auto out = RunText("begin ShowMessage(Format('%d', ['x'])); end.");
  ASSERT_TRUE(out.compiled);
  EXPECT_FALSE(out.ran);
  EXPECT_EQ(out.error.message, "Format '%d' invalid or incompatible with argument");
}

// If the lexer took byte 0x7D for a closing brace, the comment would end inside the character and
// the real '}' would be left over as a stray symbol before ShowMessage. Here the raw bytes stand
// in the source text itself, unlike the rows that build them with #$B0.
TEST(Library, LexerSkipsTheTrailByteOfADoubleByteCharacterInAComment) {
  script::Environment env;
  env.isLeadByte = GbkLead;
  // \xB0\x7D is one character whose trail byte is '}'.
  const auto out = RunText("begin { \xB0\x7D } ShowMessage('ok'); end.", &env);
  // Messages of the compiler are preferred, as a script that did not compile has no run-time error
  // to show; the test for an empty list also keeps back() from being called on one.
  ASSERT_TRUE(out.ran) << (out.messages.empty() ? out.error.message : out.messages.back());
  EXPECT_EQ(out.shown, "ok");
}

// Sleep must hand its 25 milliseconds to the hook exactly once. The bounds for Now are day
// numbers, from 2020 to past 2100, wide enough not to depend on the day of the run yet narrow
// enough to catch a wrong epoch or unit.
TEST(Library, SleepAndShowMessageGoThroughTheHooksAndNowIsToday) {
  script::Environment env;
  std::vector<std::uint32_t> slept;
  // The hook just records the duration, so the test does not wait. It captures slept by reference,
  // which therefore has to outlive every run that uses env.
  env.onSleep = [&](std::uint32_t ms) { slept.push_back(ms); };
  const auto out = RunText(
      "begin Sleep(25); if (Now > 44000) and (Now < 80000) then ShowMessage('today'); end.", &env);
  ASSERT_TRUE(out.ran) << out.error.message;
  EXPECT_EQ(out.shown, "today");
  EXPECT_EQ(slept, std::vector<std::uint32_t>{25});
}

// Works without RunText, since it needs one Instance kept alive over several calls. Names are
// found regardless of case: "BUMP" finds Bump and "Log" finds log.
TEST(Library, HostCallsReachRoutinesAndGlobalsKeepTheirValues) {
  script::Environment env;
  auto compiled = script::Compile(env,
                                  "var counter: Integer; log: string;\n"
                                  "function Bump(step: Integer; var note: string): Integer;\n"
                                  "begin counter := counter + step; note := note + '+';\n"
                                  "  log := log + note; Result := counter; end;\n"
                                  "begin counter := 10; end.");
  // Fatal, because the program is dereferenced on the next line. The compile result is declared
  // before the instance and so outlives it, as does the routine looked up in it.
  ASSERT_TRUE(compiled.program);
  script::Instance run(*compiled.program);
  script::RunError error;
  // Must come before the calls: the main block sets counter to 10, the starting value behind the
  // results 15 and 20 below.
  ASSERT_TRUE(run.RunMain(error));
  const script::Routine* bump = compiled.program->FindRoutine("BUMP");
  ASSERT_NE(bump, nullptr);
  std::vector<script::Value> args{script::Value::Int(5), script::Value::Str("n")};
  script::Value result;
  // Call writes var parameters back into args, so the same vector serves as input and output. Here
  // counter goes from 10 to 15 and both note and log become "n+".
  ASSERT_TRUE(run.Call(*bump, args, result, error)) << error.message;
  EXPECT_EQ(result.i, 15);
  EXPECT_EQ(args[1].s, "n+");  // the var parameter's change reaches the host
  // Passes args as the first call left them: note enters as "n+" and becomes "n++", counter goes
  // from 15 to 20, and log grows from "n+" to "n+n++".
  ASSERT_TRUE(run.Call(*bump, args, result, error));
  EXPECT_EQ(result.i, 20);
  EXPECT_EQ(run.Global("Log")->s, "n+n++");
  EXPECT_EQ(compiled.program->FindRoutine("Missing"), nullptr);
  // An argument that cannot become the parameter's type is a run-time error, not a bad read.
  std::vector<script::Value> bad{script::Value::Str("x"), script::Value::Str("")};
  // "x" is no number, so the conversion to step's type Integer fails. Call reports that by
  // returning false and filling in error; no exception crosses into the host, and result is not
  // looked at.
  EXPECT_FALSE(run.Call(*bump, bad, result, error));
  EXPECT_EQ(error.message, "Could not convert variant of type (String) into type (Integer)");
}

}  // namespace

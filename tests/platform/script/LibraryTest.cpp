// The run-time library and the host interface: formatting, string routines (also on double-byte
// ANSI text), dates, the injected hooks, and calling into a compiled script from the host.
#include <gtest/gtest.h>

#include "ScriptHarness.h"

using script_test::RunText;

namespace {

// GBK lead bytes: the trail byte of such a character may be an ASCII letter or '}'.
bool GbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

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
    // Dates in the library's fixed forms, DateUtils' steps and spans (45000 is 2023-03-15).
    {"DateToStr(45000.75) + ' ' + TimeToStr(45000.75) + ' ' + DateTimeToStr(EncodeDate(2024, 2, "
     "29) + EncodeTime(8, 5, 0, 0))",
     "2023-03-15 18:00:00 2024-02-29 08:05:00"},
    {"DateToStr(IncMonth(EncodeDate(2024, 1, 31))) + ' ' + DateToStr(IncDay(45000, -15)) + ' ' + "
     "DateToStr(IncYear(EncodeDate(2024, 2, 29))) + ' ' + DateToStr(StrToDate('2023/3/5'))",
     "2024-02-29 2023-02-28 2025-02-28 2023-03-05"},
    {"IntToStr(DaysBetween(EncodeDate(2023, 1, 1), EncodeDate(2024, 1, 1) + 0.9)) + ' ' + "
     "IntToStr(YearOf(45000)) + '-' + IntToStr(MonthOf(45000)) + '-' + IntToStr(DayOf(45000)) + "
     "' ' + IntToStr(DayOfWeek(45000)) + IntToStr(HoursBetween(45000, 45000.5))",
     "365 2023-3-15 412"},
    {"ExtractFilePath('C:\\a\\b.txt') + '|' + ExtractFileName('C:\\a\\b.txt') + '|' + "
     "ExtractFileExt('x.tar.gz') + '|' + ChangeFileExt('C:\\a.b\\c', '.ini') + '|' + "
     "ExtractFileDir('C:\\a\\b') + '|' + ExtractFileDir('C:\\b') + '|' + "
     "IncludeTrailingPathDelimiter('C:\\a') + ExcludeTrailingBackslash('d\\')",
     "C:\\a\\|b.txt|.gz|C:\\a.b\\c.ini|C:\\a|C:\\|C:\\a\\d"},
    // \xD5\x5C is one double-byte character whose trail byte is '\'.
    {"ExtractFileName('C:\\\xD5\x5C') + '|' + IncludeTrailingPathDelimiter('\xD5\x5C')",
     "\xD5\x5C|\xD5\x5C\\"},
    {"VarToStr(Null) + IntToStr(VarType(Null)) + IntToStr(VarType(Unassigned)) + "
     "IntToStr(VarType(1)) + IntToStr(VarType('s')) + BoolToStr(VarIsNull(Null + 1), True) + "
     "BoolToStr(VarIsEmpty(Unassigned), True) + VarToStrDef(Null, 'd')",
     "103256TrueTrued"},
};

TEST(Library, RoutinesAnswer) {
  script::Environment env;
  env.isLeadByte = GbkLead;
  script::RegisterDateUtils(env);
  for (const Call& c : kCalls) {
    SCOPED_TRACE(c.expression);
    const auto out =
        RunText(std::string("begin\n  ShowMessage(") + c.expression + ");\nend.", &env);
    ASSERT_TRUE(out.compiled) << out.messages.back();
    ASSERT_TRUE(out.ran) << out.error.message;
    EXPECT_EQ(out.shown, c.result);
  }
}

// \xB0\x41 and \xB0\x61 are two characters whose trail bytes differ only as 'A' and 'a' do: a
// string list that ignores case must still tell them apart.
TEST(Library, StringListsIgnoreCaseOnlyInSingleByteCharacters) {
  script::Environment env;
  env.isLeadByte = GbkLead;
  const auto out = RunText(
      "var l: TStringList;\n"
      "begin l := TStringList.Create; l.Add(#$B0'A=1'); l.Add('KEY=2');\n"
      "  ShowMessage(IntToStr(l.IndexOf(#$B0'a=1')) + IntToStr(l.IndexOf('key=2')) +\n"
      "    '[' + l.Values[#$B0'a'] + ']' + l.Values['Key']); end.",
      &env);
  ASSERT_TRUE(out.ran) << out.error.message;
  EXPECT_EQ(out.shown, "-11[]2");
}

TEST(Library, FormatRejectsAMismatchedArgument) {
  const auto out = RunText("begin ShowMessage(Format('%d', ['x'])); end.");
  ASSERT_TRUE(out.compiled);
  EXPECT_FALSE(out.ran);
  EXPECT_EQ(out.error.message, "Format '%d' invalid or incompatible with argument");
}

TEST(Library, LexerSkipsTheTrailByteOfADoubleByteCharacterInAComment) {
  script::Environment env;
  env.isLeadByte = GbkLead;
  // \xB0\x7D is one character whose trail byte is '}'.
  const auto out = RunText("begin { \xB0\x7D } ShowMessage('ok'); end.", &env);
  ASSERT_TRUE(out.ran) << (out.messages.empty() ? out.error.message : out.messages.back());
  EXPECT_EQ(out.shown, "ok");
}

TEST(Library, SleepAndShowMessageGoThroughTheHooksAndNowIsToday) {
  script::Environment env;
  std::vector<std::uint32_t> slept;
  env.onSleep = [&](std::uint32_t ms) { slept.push_back(ms); };
  const auto out = RunText(
      "begin Sleep(25); if (Now > 44000) and (Now < 80000) then ShowMessage('today'); end.", &env);
  ASSERT_TRUE(out.ran) << out.error.message;
  EXPECT_EQ(out.shown, "today");
  EXPECT_EQ(slept, std::vector<std::uint32_t>{25});
}

TEST(Library, HostCallsReachRoutinesAndGlobalsKeepTheirValues) {
  script::Environment env;
  auto compiled = script::Compile(env,
                                  "var counter: Integer; log: string;\n"
                                  "function Bump(step: Integer; var note: string): Integer;\n"
                                  "begin counter := counter + step; note := note + '+';\n"
                                  "  log := log + note; Result := counter; end;\n"
                                  "begin counter := 10; end.");
  ASSERT_TRUE(compiled.program);
  script::Instance run(*compiled.program);
  script::RunError error;
  ASSERT_TRUE(run.RunMain(error));
  const script::Routine* bump = compiled.program->FindRoutine("BUMP");
  ASSERT_NE(bump, nullptr);
  std::vector<script::Value> args{script::Value::Int(5), script::Value::Str("n")};
  script::Value result;
  ASSERT_TRUE(run.Call(*bump, args, result, error)) << error.message;
  EXPECT_EQ(result.i, 15);
  EXPECT_EQ(args[1].s, "n+");  // the var parameter's change reaches the host
  ASSERT_TRUE(run.Call(*bump, args, result, error));
  EXPECT_EQ(result.i, 20);
  EXPECT_EQ(run.Global("Log")->s, "n+n++");
  EXPECT_EQ(compiled.program->FindRoutine("Missing"), nullptr);
  // An argument that cannot become the parameter's type is a run-time error, not a bad read.
  std::vector<script::Value> bad{script::Value::Str("x"), script::Value::Str("")};
  EXPECT_FALSE(run.Call(*bump, bad, result, error));
  EXPECT_EQ(error.message, "Could not convert variant of type (String) into type (Integer)");
}

}  // namespace

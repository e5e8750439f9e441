// Hostile scripts: nothing they do takes the process down. Each limit ends the compile or the run
// with a message; the call depth and the step budget end a run past the script's own `except`,
// a refused size raises EOutOfMemory before anything is allocated.
#include <gtest/gtest.h>

#include "ScriptHarness.h"

using script_test::RunText;

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Limits, DeepNestingIsACompileError) {
  const std::string cases[] = {
      Repeat("begin ", 5000) + Repeat("end ", 5000) + ".",
      "var i: Integer; begin i := " + Repeat("(", 100000) + "1" + Repeat(")", 100000) + "; end.",
      "var i: Integer; begin i := " + Repeat("-", 100000) + "1; end.",
      "var b: Boolean; begin " + Repeat("if b then ", 5000) + "b := True; end.",
      "type T = " + Repeat("array of ", 5000) + "Integer; begin end.",
      "var i: Integer; begin i := " + Repeat("Abs(", 5000) + "1" + Repeat(")", 5000) + "; end.",
  };
  for (const auto& text : cases) {
    const auto out = RunText(text);
    EXPECT_FALSE(out.compiled);
    ASSERT_FALSE(out.messages.empty());
    EXPECT_NE(out.messages.back().find("Nesting too deep"), std::string::npos)
        << out.messages.back();
  }
}

TEST(Limits, LongOperatorChainsAreACompileError) {
  // A flat chain builds a tree as deep as it is long; the evaluator would recurse that deep.
  const auto out = RunText("var i: Integer; begin i := 1" + Repeat(" + 1", 20000) + "; end.");
  EXPECT_FALSE(out.compiled);
  EXPECT_NE(out.messages.back().find("Expression too complex"), std::string::npos);
  // Long string concatenations are flat and stay fine.
  const auto concat = RunText("var s: string; begin s := 'a'" + Repeat(" + 'b'", 20000) +
                              "; ShowMessage(IntToStr(Length(s))); end.");
  ASSERT_TRUE(concat.ran);
  EXPECT_EQ(concat.shown, "20001");
}

TEST(Limits, ScriptTextHasAMaximumSize) {
  const std::string text = "begin end." + std::string(script::kMaxScriptBytes, ' ');
  const auto out = RunText(text);
  EXPECT_FALSE(out.compiled);
  EXPECT_EQ(out.messages.back().rfind("[Error] (1:1): Script text too large", 0), 0u);
}

TEST(Limits, RunawayRecursionEndsTheRunPastExcept) {
  const auto out = RunText(
      "procedure R(n: Integer); begin R(n + 1); end;\n"
      "begin try R(0); except ShowMessage('caught'); end; end.");
  ASSERT_TRUE(out.compiled);
  EXPECT_FALSE(out.ran);
  EXPECT_TRUE(out.error.aborted);
  EXPECT_EQ(out.error.message, "Stack overflow: calls nested too deeply");
  EXPECT_EQ(out.shown, "");
}

// A host call that raises an event calls the script again from inside the script: an event
// routine that raises its own event nests runs without end, which the call depth stops as it
// stops a recursion.
TEST(Limits, EventsThatRaiseThemselvesEndAsARuntimeError) {
  script::Environment env;
  std::vector<std::string> errors;
  script_test::AddEventSource(env, "TTicker", errors);
  const auto out = RunText(
      "var t: TTicker; n: Integer;\n"
      "procedure Ticked(Sender: TObject); begin n := n + 1; t.Click; end;\n"
      "begin t := TTicker.Create; t.OnClick := Ticked; t.Click; ShowMessage(IntToStr(n)); end.",
      &env);
  EXPECT_TRUE(out.ran) << out.error.message;
  EXPECT_GT(std::stoi(out.shown), 1);
  EXPECT_EQ(errors, std::vector<std::string>{"Stack overflow: calls nested too deeply"});
}

TEST(Limits, ReasonableRecursionRuns) {
  const auto out = RunText(
      "function Sum(n: Integer): Integer;\n"
      "begin if n = 0 then Result := 0 else Result := n + Sum(n - 1); end;\n"
      "begin ShowMessage(IntToStr(Sum(200))); end.");
  ASSERT_TRUE(out.ran) << out.error.message;
  EXPECT_EQ(out.shown, "20100");
}

TEST(Limits, StepBudgetEndsTheRunPastExcept) {
  script::Environment env;
  env.limits.maxSteps = 1000;
  const auto out = RunText(
      "begin try try while True do ; except ShowMessage('caught'); end;\n"
      "finally ShowMessage('finally'); end; end.",
      &env);
  EXPECT_FALSE(out.ran);
  EXPECT_TRUE(out.error.aborted);
  EXPECT_EQ(out.error.message, "Step limit of the run reached");
  EXPECT_EQ(out.shown, "");  // the budget is spent: not even `finally` runs statements
}

TEST(Limits, MemoryHungryScriptsAreRefusedWithEOutOfMemory) {
  script::Environment env;
  env.limits.maxStringBytes = 1 << 16;
  const auto doubling = RunText(
      "var s: string; begin s := 'x';\n"
      "  try while True do s := s + s;\n"
      "  except on E: EOutOfMemory do ShowMessage(E.ClassName + ': ' + E.Message + ' ' +\n"
      "    IntToStr(Length(s))); end;\n"
      "  s := StringOfChar('y', 100000); end.",
      &env);
  EXPECT_EQ(doubling.shown, "EOutOfMemory: Out of memory: string too long 65536");
  EXPECT_EQ(doubling.error.message, "Out of memory: string too long");
  EXPECT_EQ(doubling.error.pos.row, 5);  // a host function's refusal is placed at its call
  EXPECT_FALSE(doubling.error.aborted);
  const auto array = RunText("var a: array of Integer; begin SetLength(a, 100000000); end.");
  EXPECT_EQ(array.error.message, "Out of memory: array too long");
  const auto type = RunText("var a: array[0..9999999] of Integer; begin end.");
  EXPECT_FALSE(type.compiled);
  EXPECT_NE(type.messages.back().find("Array too large"), std::string::npos);
}

}  // namespace

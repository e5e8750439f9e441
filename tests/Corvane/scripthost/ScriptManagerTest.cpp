// The framework's script manager on the interpreter: messages of compiling and running, calls
// into the script with argument lists, the host items a script sees.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>

#include "Win/Ansi.h"
#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/Seams.h"
#include "scripthost/PSScriptMgnt.h"

namespace {

using scripthost::TPSScriptMgnt;
using shell::ScriptParams;

std::string A(const wchar_t* text) { return win::WideToAnsi(text); }

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
  return out;
}

struct ScriptCase {
  const char* name;
  std::vector<std::string> lines;
  bool compiles;
  bool executes;
  std::vector<std::string> messages;  // after Compile and, when it compiled, Execute
};

const std::string kCompiled = A(L"成功编译结束！");
const std::string kCompileFailed = A(L"编译有错误！");
const std::string kExecuted = A(L"成功执行完成！");

TEST(ScriptManager, CompileAndExecuteGiveTheirMessages) {
  const ScriptCase cases[] = {
      ScriptCase{"SyntaxError",
                 {"begin", "  ShowMessage('a'", "end."},
                 false,
                 false,
                 {"[Error] (3:1): ')' expected but 'end' found", kCompileFailed}},
      ScriptCase{
          "CleanRun",
          {"uses Classes, ComObj, Controls, DateUtils, DB, StdCtrls, Forms, Dialogs, "
           "Mask, Registry;",
           "var h: HWND; p: PAnsiChar; i: HINST;", "procedure Unused; var n: Integer; begin end;",
           "begin h := 0; i := h; p := 'x'; ExcuteJavaScript(p); end."},
          true,
          true,
          {"[Hint] (3:23): Variable 'n' is declared but never used in 'Unused'", kCompiled,
           kExecuted}},
      ScriptCase{"RuntimeErrorInAProcedure",
                 {"procedure Check(n: Integer);", "begin", "  if n > 2 then",
                  "    raise Exception.Create('too big: ' + IntToStr(n));", "end;",
                  "var i: Integer;", "begin", "  for i := 1 to 5 do Check(i);", "end."},
                 true,
                 false,
                 {kCompiled, "[Runtime error] (4:5), bytecode(1:2): too big: 3"}},
      ScriptCase{"DivisionByZero",
                 {"var a, b: Integer;", "begin", "  a := 1;", "  a := a mod b;", "end."},
                 true,
                 false,
                 {kCompiled, "[Runtime error] (4:10), bytecode(0:2): Division by zero"}},
      ScriptCase{"RaiseExceptFinally",
                 {"var s: string;", "begin",
                  "  try try raise Exception.Create('x'); finally s := 'f'; end;",
                  "  except on E: Exception do s := s + E.Message; end;",
                  "  if s <> 'fx' then raise Exception.Create(s);", "end."},
                 true,
                 true,
                 {kCompiled, kExecuted}},
      ScriptCase{"UnitsNoPlugInGivesAreUnknown",
                 {"uses DB, StdCtrls, Sockets;", "begin end."},
                 false,
                 false,
                 {"[Error] (1:20): Unknown identifier 'Sockets'", kCompileFailed}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPSScriptMgnt manager(nullptr);
    manager.SetScript(c.lines);
    EXPECT_EQ(manager.Compile(), c.compiles);
    if (c.compiles) {
      EXPECT_EQ(manager.Execute(), c.executes);
    }
    EXPECT_EQ(manager.Messages(), c.messages);
    EXPECT_EQ(manager.sMessage(), Joined(c.messages));
  }
}

TEST(ScriptManager, CallProcPassesArgumentListsAndKeepsTheGlobalsOfExecute) {
  TPSScriptMgnt manager(nullptr);
  manager.SetScript({
      "var calls: Integer; prefix: string;",
      "function Sum(input, output: TTamberkParams): Integer;",
      "var i: Integer; total: Double;",
      "begin",
      "  calls := calls + 1;",
      "  for i := 0 to input.Count - 1 do total := total + input.GetV(i);",
      "  output.SetV(0, prefix + FloatToStr(total));",
      "  output.AddV(calls);",
      "  output.AddV(input.GetV(3));",
      "  Result := input.Count * 10;",
      "end;",
      "begin prefix := 'sum='; calls := 100; end.",
  });
  ASSERT_TRUE(manager.Compile()) << manager.sMessage();
  ASSERT_TRUE(manager.Execute());
  const ScriptParams input{std::int64_t{2}, 0.5, true, std::string("7")};
  ScriptParams output{std::string("replaced")};
  EXPECT_EQ(manager.CallProc("Sum", input, output), 40);
  EXPECT_EQ(output, (ScriptParams{std::string("sum=10.5"), std::int64_t{101}, std::string("7")}));
  output = {std::monostate()};
  EXPECT_EQ(manager.CallProc("SUM", input, output), 40);  // any case; the global counts on
  EXPECT_EQ(std::get<std::int64_t>(output[1]), 102);
}

TEST(ScriptManager, CallProcRefusesWhatItCannotCall) {
  TPSScriptMgnt manager(nullptr);
  ScriptParams out;
  try {
    manager.CallProc("Foo", {}, out);  // nothing compiled
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unable to call Foo in Script");
  }
  manager.SetScript({"procedure Bar; begin end;", "begin end."});
  ASSERT_TRUE(manager.Compile());
  try {
    manager.CallProc("Foo", {}, out);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unable to call Foo in Script");
  }
  EXPECT_THROW(manager.CallProc("Bar", {}, out), std::runtime_error);  // wrong shape
}

// An index outside 0..Count-1 is a run-time error of the script, with its row and column.
TEST(ScriptManager, ArgumentListIndexOutsideItsRangeIsARuntimeError) {
  TPSScriptMgnt manager(nullptr);
  manager.SetScript({"function Get(input, output: TTamberkParams): Integer;", "begin",
                     "  output.AddV(input.GetV(input.Count));", "end;", "begin end."});
  ASSERT_TRUE(manager.Compile());
  ScriptParams out;
  try {
    manager.CallProc("Get", {std::int64_t{1}, std::int64_t{2}}, out);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "[Runtime error] (3:21), bytecode(1:1): TTamberkParams index 2 out of range "
                 "(Count 2)");
  }
  EXPECT_EQ(manager.Messages().back(),
            "[Runtime error] (3:21), bytecode(1:1): TTamberkParams index 2 out of range (Count 2)");
  // The same for SetV and for native callers.
  manager.SetScript(
      {"var p: TTamberkParams;", "begin p := TTamberkParams.Create; p.SetV(-1, 0); end."});
  ASSERT_TRUE(manager.Compile());
  EXPECT_FALSE(manager.Execute());
  EXPECT_EQ(
      manager.Messages().back(),
      "[Runtime error] (2:37), bytecode(0:2): TTamberkParams index -1 out of range (Count 0)");
}

TEST(ScriptManager, AppendScriptAddsOneItemUpToItsFirstZeroByte) {
  TPSScriptMgnt manager(nullptr);
  manager.AppendScript("");
  manager.AppendScript(std::string_view("begin\r\n  ShowMessage('x');\0ignored", 34));
  manager.AppendScript("end.");
  EXPECT_EQ(manager.Script(),
            (std::vector<std::string>{"", "begin\r\n  ShowMessage('x');", "end."}));
  std::vector<std::wstring> shown;
  forms::ScopedMessageBoxHandler boxes(
      [&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        shown.push_back(text);
        return IDOK;
      });
  ASSERT_TRUE(manager.Compile()) << manager.sMessage();
  EXPECT_TRUE(manager.Execute());
  EXPECT_EQ(shown, std::vector<std::wstring>{L"x"});
}

TEST(ScriptManager, ExcuteJavaScriptHandsTheAnsiTextToTheEventWhenThereIsOne) {
  TPSScriptMgnt manager(nullptr);
  manager.SetScript({A(L"begin ExcuteJavaScript('alert(''中文'')'); end.")});
  ASSERT_TRUE(manager.Compile());
  EXPECT_TRUE(manager.Execute());  // no event: nothing happens
  std::vector<std::string> sent;
  manager.SetOnExcuteJavaScript([&](const std::string& s) { sent.push_back(s); });
  EXPECT_TRUE(manager.Execute());
  EXPECT_EQ(sent, std::vector<std::string>{A(L"alert('中文')")});
}

// A message handler that compiles the manager anew while its script runs (the script lets
// messages flow): the running program finishes on its own, the new one is in place afterwards.
TPSScriptMgnt* gRecompiled = nullptr;
WNDPROC gStaticProc = nullptr;
LRESULT CALLBACK Recompile(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_APP) return ::CallWindowProcW(gStaticProc, h, msg, wp, lp);
  gRecompiled->SetScript(
      {"function Later(input, output: TTamberkParams): Integer; begin Result := 7; end;",
       "begin end."});
  return gRecompiled->Compile();
}

// A message-only window whose WM_APP, posted now, compiles `manager` anew once the script lets
// messages flow; destroyed with the object.
class RecompileLater {
 public:
  explicit RecompileLater(TPSScriptMgnt& manager)
      : window_(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                  nullptr)) {
    gRecompiled = &manager;
    gStaticProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recompile)));
    ::PostMessageW(window_, WM_APP, 0, 0);
  }
  ~RecompileLater() { ::DestroyWindow(window_); }
  RecompileLater(const RecompileLater&) = delete;
  RecompileLater& operator=(const RecompileLater&) = delete;

 private:
  HWND window_;
};

TEST(ScriptManager, CompilingAnewWhileTheScriptRunsLeavesTheRunningProgramAlone) {
  TPSScriptMgnt manager(nullptr);
  manager.SetScript({"var s: string; i: Integer;", "begin", "  s := 'before';",
                     "  Application.ProcessMessages;", "  for i := 1 to 3 do s := s + IntToStr(i);",
                     "  if s <> 'before123' then raise Exception.Create(s);", "end."});
  ASSERT_TRUE(manager.Compile());
  RecompileLater recompile(manager);
  EXPECT_TRUE(manager.Execute()) << manager.sMessage();
  ScriptParams out;
  EXPECT_EQ(manager.CallProc("Later", {}, out), 7);
}

// A routine that fails after the manager compiled anew during its call: the statement number
// is the failing statement's in the program that ran (the new one has a routine 1 of one
// statement).
TEST(ScriptManager, AFailingCallNamesTheStatementOfTheProgramThatRan) {
  TPSScriptMgnt manager(nullptr);
  manager.SetScript({"function Work(input, output: TTamberkParams): Integer;", "var i: Integer;",
                     "begin", "  i := 1;", "  i := i + 1;", "  Application.ProcessMessages;",
                     "  Result := i div (i - i);", "end;", "begin end."});
  ASSERT_TRUE(manager.Compile());
  RecompileLater recompile(manager);
  ScriptParams out;
  try {
    manager.CallProc("Work", {}, out);
    ADD_FAILURE() << "the call succeeded";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "[Runtime error] (7:15), bytecode(1:4): Division by zero");
  }
  EXPECT_EQ(manager.CallProc("Later", {}, out), 7);  // the new program is in place
}

class OwnerForm final : public forms::TForm {
 public:
  OwnerForm() : TForm(L"TScriptOwnerForm") {}
};

TEST(ScriptManager, ScriptsSeeTheOwnerFormAsSelfAndTheApplication) {
  auto* form = forms::Application().CreateForm<OwnerForm>();
  form->SetCaption(L"旧标题");
  forms::Application().SetTitle(L"App");
  TPSScriptMgnt manager(form);
  manager.SetScript({A(L"begin"),
                     A(L"  if (Self.Handle <> 0) and (Application.Title = 'App') then"),
                     A(L"    Self.Caption := Self.Caption + '→新';"), A(L"  Self.Width := 321;"),
                     A(L"  Self.Free;"),  // a host object: Free leaves it alone
                     A(L"end.")});
  ASSERT_TRUE(manager.Compile()) << manager.sMessage();
  ASSERT_TRUE(manager.Execute()) << manager.sMessage();
  EXPECT_EQ(form->Caption(), L"旧标题→新");
  EXPECT_EQ(form->Width(), 321);
  forms::Application().FreeForm(form);
  // The owner went away: the script gets a run-time error instead of touching freed memory.
  EXPECT_FALSE(manager.Execute());
  EXPECT_EQ(manager.Messages().back(),
            "[Runtime error] (2:12), bytecode(0:1): The form no longer exists");
}

}  // namespace

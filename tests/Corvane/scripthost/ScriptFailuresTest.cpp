// How scripts fail: each failure form gives its exact message with the row and column of the
// failing place (and, at run time, the routine and statement number). A fault in outside code
// ends the script, not the process: the same manager runs the next script.
#include <gtest/gtest.h>

#include <algorithm>

#include "PageScript.h"
#include "Win/Ansi.h"
#include "Win/SystemMessage.h"

namespace {

struct Failure {
  const char* name;
  const char* script;
  bool compiles;
  std::string message;  // the manager's last message
};

TEST(ScriptFailures, EachFormGivesItsMessageRowAndColumn) {
  const std::string address(sizeof(void*) * 2, '0');
  scripthost_test::RegisteredCalculator calculator;
  const Failure failures[] = {
      {"UnknownRoutine", "begin\n  Foo(1);\nend.", false,
       "[Error] (2:3): Unknown identifier 'Foo'"},
      {"UnknownOutsideRoutine",
       "function Missing: Integer; external 'Missing@scripttest.dll stdcall';\nbegin\n  "
       "Missing;\nend.",
       true, "[Runtime error] (3:3), bytecode(0:1): Cannot find 'Missing' in 'scripttest.dll'"},
      {"UnknownLibrary",
       "procedure P; external 'P@nowhere-to-find.dll stdcall';\nvar i: Integer;\nbegin\n  i := "
       "1;\n  P;\nend.",
       true,
       "[Runtime error] (5:3), bytecode(0:2): Cannot load library 'nowhere-to-find.dll': " +
           win::WideToAnsi(win::SystemMessage(ERROR_MOD_NOT_FOUND))},
      {"WrongArgumentCount", "begin\n  ShowMessage('a', 'b');\nend.", false,
       "[Error] (2:20): Too many actual parameters"},
      {"WrongArgumentCountOfAnAutomationCall",
       "var c: Variant;\nbegin\n  c := CreateOleObject('CorvaneTest.Calculator');\n  "
       "c.Add(1);\nend.",
       true, "[Runtime error] (4:5), bytecode(0:2): Invalid number of parameters"},
      {"RaisingAutomationCall",
       "var c: Variant;\nbegin\n  c := CreateOleObject('CorvaneTest.Calculator');\n  c.Fail;\nend.",
       true, "[Runtime error] (4:5), bytecode(0:2): Calculator refused: 42"},
      {"FaultingAutomationCall",
       "var c: Variant;\nbegin\n  c := CreateOleObject('CorvaneTest.Calculator');\n  c.Boom;\nend.",
       true,
       "[Runtime error] (4:5), bytecode(0:2): Access violation in automation call 'Boom': write of "
       "address " +
           address},
      {"FaultingOutsideRoutine",
       "function Crash(P: Pointer): Integer; external 'Crash@scripttest.dll stdcall';\nbegin\n  "
       "if Crash(0) = 0 then ShowMessage('unreached');\nend.",
       true,
       "[Runtime error] (3:6), bytecode(0:1): Access violation in outside routine 'Crash' "
       "(scripttest.dll): write of address " +
           address},
  };
  scripthost::TPSScriptMgnt manager(nullptr);
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    const auto run = scripthost_test::Run(manager, f.script);
    EXPECT_EQ(run.compiled, f.compiles);
    EXPECT_FALSE(run.executed);
    ASSERT_FALSE(run.messages.empty());
    const std::string& message = f.compiles ? run.messages.back() : run.messages.front();
    EXPECT_EQ(message, f.message);
    // The process and the manager live on: the next script runs.
    const auto next = scripthost_test::Run(manager, "begin ShowMessage('next'); end.");
    EXPECT_TRUE(next.executed);
    EXPECT_EQ(next.shown, std::vector<std::string>{"next"});
  }
}

// Host classes reached in ways their members cannot serve: an abstract class's constructor, an
// enumeration value outside its type, a form freed by a handler during its modal show, a form
// that went with its owner while the script still refers to it, an event that raises itself. Each
// ends the script with a run-time error at its place (or works), and the process and manager live
// on.
TEST(ScriptFailures, MisusedHostClassesEndTheScriptNotTheProcess) {
  struct Probe {
    const char* name;
    const char* script;
    std::string message;  // the manager's last message
    std::vector<std::string> shown;
    std::string eventError = {};  // the message of an event routine that failed, if one does
  };
  const std::string ok = win::WideToAnsi(L"成功执行完成！");
  const Probe probes[] = {
      {"FormWithoutOwner",
       "var f: TForm;\nbegin\n  f := TForm.Create(nil); f.Caption := 'x';\n"
       "  ShowMessage(f.ClassName + f.Caption); f.Free;\nend.",
       ok,
       {"TFormx"}},
      {"Control",
       "var c: TControl;\nbegin\n  c := TControl.Create(nil); c.Width := 5;\nend.",
       "[Runtime error] (3:17), bytecode(0:1): Cannot create an instance of the abstract class "
       "TControl",
       {}},
      {"WinControl",
       "var c: TWinControl;\nbegin\n  c := TWinControl.Create(nil); c.SetFocus;\nend.",
       "[Runtime error] (3:20), bytecode(0:1): Cannot create an instance of the abstract class "
       "TWinControl",
       {}},
      {"CustomEdit",
       "var c: TCustomEdit;\nbegin\n  c := TCustomEdit.Create(nil); c.Clear;\nend.",
       "[Runtime error] (3:20), bytecode(0:1): Cannot create an instance of the abstract class "
       "TCustomEdit",
       {}},
      {"Application",
       "var a: TApplication;\nbegin\n  a := TApplication.Create(nil); a.Title := 'x';\nend.",
       "[Runtime error] (3:21), bytecode(0:1): The application object cannot be created: use "
       "Application",
       {}},
      {"MessageDlgTypeNine",
       "begin\n  MessageDlg('x', TMsgDlgType(9), [mbOK], 0);\nend.",
       "[Runtime error] (2:3), bytecode(0:1): Range check error: TMsgDlgType(9)",
       {}},
      {"MessageDlgTypeMinusOne",
       "begin\n  MessageDlg('x', TMsgDlgType(-1), [mbOK], 0);\nend.",
       "[Runtime error] (2:3), bytecode(0:1): Range check error: TMsgDlgType(-1)",
       {}},
      {"MessageDlgTypeMillion",
       "begin\n  MessageDlg('x', TMsgDlgType(1000000), [mbOK], 0);\nend.",
       "[Runtime error] (2:3), bytecode(0:1): Range check error: TMsgDlgType(1000000)",
       {}},
      {"FormFreedDuringItsModalShow",
       "function PostMessage(W: HWND; M: Cardinal; A, B: Integer): LongBool;\n"
       "  external 'PostMessageW@user32.dll stdcall';\n"
       "var f: TForm; b: TButton;\nprocedure Clicked(Sender: TObject); begin f.Free; end;\n"
       "begin\n  f := TForm.Create(nil); b := TButton.Create(f); b.Parent := f;\n"
       "  b.OnClick := Clicked; PostMessage(b.Handle, $F5, 0, 0);\n"
       "  ShowMessage(IntToStr(f.ShowModal)); Application.ProcessMessages;\n"
       "  f.Caption := 'gone';\nend.",
       "[Runtime error] (9:5), bytecode(0:8): Object was freed",
       {"2"}},
      // f's window goes with o's; the next TForm.Create frees f and may take its memory: the old
      // reference must not reach the new form.
      {"FormThatWentWithItsOwner",
       "var o, f, g: TForm; i: Integer;\nbegin\n  o := TForm.Create(nil); f := TForm.Create(o);\n"
       "  o.Free; Application.ProcessMessages;\n  for i := 1 to 8 do g := TForm.Create(nil);\n"
       "  f.Caption := 'stale';\nend.",
       "[Runtime error] (6:5), bytecode(0:7): The form no longer exists",
       {}},
      // Halt in an event routine ends the modal show the script waits on, and the script.
      {"HaltInAnEventDuringAModalShow",
       "function PostMessage(W: HWND; M: Cardinal; A, B: Integer): LongBool;\n"
       "  external 'PostMessageW@user32.dll stdcall';\n"
       "var f: TForm; b: TButton;\nprocedure Clicked(Sender: TObject); begin Halt(5); end;\n"
       "begin\n  f := TForm.Create(nil); b := TButton.Create(f); b.Parent := f;\n"
       "  b.OnClick := Clicked; PostMessage(b.Handle, $F5, 0, 0); PostMessage(f.Handle, $10, 0, "
       "0);\n"
       "  ShowMessage(IntToStr(f.ShowModal));\nend.",
       "[Runtime error] (4:43), bytecode(2:1): Halted with exit code 5",
       {}},
      {"ButtonThatClicksItself",
       "var b: TButton;\nprocedure Clicked(Sender: TObject);\nbegin\n  TButton(Sender).Click;\n"
       "end;\nbegin\n  b := TButton.Create(nil); b.OnClick := Clicked; b.Click; b.Free;\nend.",
       ok,
       {},
       "[Runtime error] (2:11), bytecode(1:0): Stack overflow: calls nested too deeply"},
  };
  scripthost::TPSScriptMgnt manager(nullptr);
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    const auto run = scripthost_test::Run(manager, p.script);
    ASSERT_TRUE(run.compiled) << run.messages.front();
    EXPECT_EQ(run.executed, p.message == ok);
    EXPECT_EQ(run.messages.back(), p.message);
    EXPECT_EQ(run.shown, p.shown);
    if (!p.eventError.empty()) {
      EXPECT_EQ(std::count(run.messages.begin(), run.messages.end(), p.eventError), 1)
          << testing::PrintToString(run.messages);
    }
    const auto next = scripthost_test::Run(manager, "begin ShowMessage('next'); end.");
    EXPECT_EQ(next.shown, std::vector<std::string>{"next"});
  }
}

}  // namespace

// How scripts fail: each failure form gives its exact message with the row and column of the
// failing place (and, at run time, the routine and statement number). A fault in outside code
// ends the script, not the process: the same manager runs the next script.
#include <gtest/gtest.h>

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
  shell::TPSScriptMgnt manager(nullptr);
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

}  // namespace

// Page scripts with the script host: a page's ".pas" resources compiled and run at its load end
// (their globals kept for later calls), CallScript with argument lists, LoadScript and RunScript
// with their messages. Thread render mode (the script host does not depend on the mode).
#include <gtest/gtest.h>

#include "BridgeFixture.h"

using namespace bridge_test;

TEST(PageScripts, LoadEndRunsThePageScriptsAndPageCallsReachTheScriptHost) {
  EngineFolder folder(RenderMode::Thread);
  ASSERT_TRUE(folder.Run("PageScriptsChild", "LoadEndAndCalls"));
  const std::string logs = folder.DayLogs();
  EXPECT_NE(logs.find(Ansi("程序运行OK：")), std::string::npos);
  EXPECT_NE(logs.find(Ansi("RunScript 执行脚本异常：")), std::string::npos);
}

TEST(PageScriptsChild, DISABLED_LoadEndAndCalls) {
  Host host;
  ASSERT_TRUE(host.started());
  // Script resources are ANSI text (code page 936); the pages are UTF-8.
  host.Serve({
      {"scripts.html",
       R"(<title>scripts</title><script src="lib.pas"></script><script src="mainscript.pas"></script>)"},
      {"lib.pas",
       "var greeting: string;\r\n"
       "function Twice(input, output: TTamberkParams): Integer;\r\n"
       "begin\r\n"
       "  output.AddV(input.GetV(0) * 2);\r\n"
       "  output.AddV(greeting);\r\n"
       "  Result := 1;\r\n"
       "end;\r\n"},
      {"mainscript.pas",
       Ansi("begin\r\n"
            "  greeting := '你好';\r\n"
            "  ExcuteJavaScript('external.CallScript(\"Twice\", 21, function (a, b) {' +\r\n"
            "    ' document.title = \"call:\" + a + \":\" + b; });');\r\n"
            "end.\r\n")},
      {"calls.html",
       R"(<title>calls</title><script>
var r = JSON.parse(external.RunScript("var i: Integer; begin i := 0; i := 1 div i; end."));
document.title = "run:" + r.paramValues[0] + ":" + r.paramValues[1];
external.LoadScript("begin x end.", function (ok, m) { document.title = "load:" + ok + ":" + m; });
</script>)"},
  });
  ASSERT_TRUE(host.Open("page://site/scripts.html"));
  // Load end ran both resources as one script; its ExcuteJavaScript called back into it.
  EXPECT_TRUE(host.WaitTitle(Ansi("call:42:你好")));
  ASSERT_TRUE(host.Open("page://site/calls.html"));
  EXPECT_TRUE(host.WaitTitle(
      Ansi("run:false:成功编译结束！\r\n[Runtime error] (1:38), bytecode(0:2): Division by zero")));
  EXPECT_TRUE(
      host.WaitTitle(Ansi("load:false:[Error] (1:7): Unknown identifier 'x'\r\n编译有错误！")));
  EndChild();
}

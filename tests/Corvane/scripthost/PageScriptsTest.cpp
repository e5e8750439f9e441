// Page-style scripts (scripts/*.pas) through the framework's script manager: each compiles, runs
// and shows what it should. The rows cover the run-time library, the classes, the registry, INI
// files, automation objects, outside-library routines, a form with controls and the language.
#include <gtest/gtest.h>
#include <windows.h>

#include "PageScript.h"
#include "Text/Utf.h"
#include "Win/Ansi.h"
#include "Win/SystemMessage.h"
#include "forms/Application.h"
#include "forms/Form.h"
#include "script/CommandLine.h"

namespace {

using scripthost_test::RunFixture;
using scripthost_test::TempFolder;

std::vector<std::string> Ansi(std::initializer_list<const wchar_t*> lines) {
  std::vector<std::string> out;
  for (const wchar_t* line : lines) out.push_back(win::WideToAnsi(line));
  return out;
}

// SysErrorMessage's text: the system's, without a final period.
std::string SystemErrorText(DWORD code) {
  std::string text = win::WideToAnsi(win::SystemText(code));
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

struct Row {
  const char* script;
  std::vector<std::string> shown;
};

TEST(PageStyleScripts, CompileRunAndShowWhatTheyShould) {
  TempFolder temp;
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\CorvaneScriptTest");
  ::SetEnvironmentVariableW(L"SCRIPT_TEST_VALUE", L"buffer-ok");
  scripthost_test::RegisteredCalculator calculator;
  const Row rows[] = {
      {"rtl_strings.pas",
       {"00BEEF -24 7 4.5", "8 Hello HELLO, WORLD hello, world", "Hello there|a+b+c|'O''Neil'",
        "True 0 65B", "34 13b5"}},
      {"rtl_dates.pas",
       {"clock", "2024/3/1 2025-02-28", "2023-12-31 23:59 08:05:09", "60 2024228"}},
      {"rtl_variants_files.pas",
       {"[] True 1 0 5 12", "False True True", "True note.txt .txt note.bak", "TrueFalse",
        "slept"}},
      {"classes.pas", Ansi({L"上海 name 3 #首行 2", L"k0,k1 True k0\r\nk1\r\n", L"a c|3", L"2 b 1",
                            L"abcdefgh 8 6"})},
      {"registry.pas",
       Ansi({L"税务页面 -7 True False [Count,On,Title] Software\\CorvaneScriptTest\\Page",
             L"TrueFalse", L"TrueTrueFalse"})},
      {"inifile.pas", Ansi({L"张三 31 False default 名称,Age True", L"FalseFalsesettings.ini"})},
      {"com.pas", {"3 zwei True 7 1", "2 True 9", "True txt True", "42 7 True abc 1 42"}},
      {"outside.pas", Ansi({L"8 7 buffer-ok False", L"42 38 36 3298534883328",
                            L"TrueFalse TrueFalse", L"4 Hello, 世界! scripttest 1.0", L"5 42 True",
                            L"420556 4.5 2.5 2", L"20556 2 2.5 3.75 3"})},
      {"dialogs.pas", Ansi({L"Save?", L"Sure?", L"7 True Ann+! 测试 6"})},
      {"language.pas", {"high low 1357 6,10 True lowmidhigh True"}},
      {"rtl_system.pas",
       {"scripthost_tests.exe True [" +
            script::CommandLineParam(win::WideToAnsi(::GetCommandLineW()), 1) + "] buffer-ok []",
        SystemErrorText(ERROR_FILE_NOT_FOUND),
        text::WideToUtf8(win::AnsiToWide(win::WideToAnsi(L"中文"))) + " True -11 True",
        "TrueFalseTrueFalse True True"}},
      {"database.pas", {"TDataSet.Open: no database engine is available", "False"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    const auto run = RunFixture(row.script, temp.Path());
    ASSERT_TRUE(run.compiled) << run.messages.front();
    EXPECT_TRUE(run.executed) << run.messages.back();
    EXPECT_EQ(run.shown, row.shown);
  }
  EXPECT_FALSE(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\CorvaneScriptTest", 0, KEY_READ,
                               nullptr) == ERROR_SUCCESS);
}

class OwnerForm final : public forms::TForm {
 public:
  OwnerForm() : TForm(L"TScriptPageForm") {}
};

// The button's OnClick is a script procedure: called by the script (Click), by the system's own
// click while the manager exists, and not at all once the manager (and its run) is gone.
TEST(PageStyleScripts, AFormsButtonCallsItsScriptProcedure) {
  TempFolder temp;
  auto* form = forms::Application().CreateForm<OwnerForm>();
  std::vector<std::string> shown;
  {
    scripthost::TPSScriptMgnt manager(form);
    std::string text = scripthost_test::FixtureText("form.pas");
    const auto run = scripthost_test::Run(manager, text);
    ASSERT_TRUE(run.executed) << run.messages.back();
    EXPECT_EQ(run.shown, Ansi({L"Press clicked 1 输入",
                               L"脚本窗口 400 10,90 True 2two 555-____ True 20True"}));
    HWND button = ::FindWindowExW(form->Handle(), nullptr, L"Button", L"Press");
    ASSERT_TRUE(button);
    scripthost_test::DialogAnswers answers(shown);
    ::SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_EQ(shown, Ansi({L"Press clicked 2 输入"}));
  }
  HWND button = ::FindWindowExW(form->Handle(), nullptr, L"Button", L"Press");
  ASSERT_TRUE(button);  // the form owns its controls
  scripthost_test::DialogAnswers answers(shown);
  ::SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(shown.size(), 1u);
  forms::Application().FreeForm(form);
}

// A form the script makes, with its own controls, shown modally and closed from an event; freed
// by the script, it goes once the messages queued meanwhile have been handled.
TEST(PageStyleScripts, AScriptsOwnFormShowsModallyAndGivesBackItsValues) {
  TempFolder temp;
  auto* owner = forms::Application().CreateForm<OwnerForm>();
  const std::size_t forms = forms::Application().Forms().size();
  const auto run = RunFixture("modal_form.pas", temp.Path(), owner);
  ASSERT_TRUE(run.executed) << run.messages.back();
  EXPECT_EQ(run.shown,
            Ansi({L"1 1 选择 绿 three FalseTrue Size red,绿,blue False []", L"one,two,three -1"}));
  forms::Application().ProcessMessages();
  EXPECT_EQ(forms::Application().Forms().size(), forms);
  forms::Application().FreeForm(owner);
}

// A script procedure that an event calls and that fails has nobody to tell but the manager: its
// run-time error joins the messages.
TEST(PageStyleScripts, AFailingEventProcedureLeavesItsErrorInTheMessages) {
  auto* form = forms::Application().CreateForm<OwnerForm>();
  scripthost::TPSScriptMgnt manager(form);
  const auto run = scripthost_test::Run(
      manager,
      "var b: TButton;\n"
      "procedure Clicked(Sender: TObject);\n"
      "begin\n"
      "  raise Exception.Create('no click today');\n"
      "end;\n"
      "begin b := TButton.Create(Self); b.Parent := Self; b.Caption := 'Fails'; b.OnClick := "
      "Clicked; end.");
  ASSERT_TRUE(run.executed) << run.messages.back();
  ::SendMessageW(::FindWindowExW(form->Handle(), nullptr, L"Button", L"Fails"), BM_CLICK, 0, 0);
  EXPECT_EQ(manager.Messages().back(), "[Runtime error] (4:3), bytecode(1:1): no click today");
  forms::Application().FreeForm(form);
}

}  // namespace

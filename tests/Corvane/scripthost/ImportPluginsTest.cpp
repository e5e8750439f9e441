// The manager's import plug-ins: their order, and a plug-in's failure raised to the caller of
// Compile with the manager's texts (the next compile starts over and works).
#include <gtest/gtest.h>

#include <stdexcept>

#include "PageScript.h"
#include "Win/Ansi.h"
#include "scripthost/ImportPlugins.h"

namespace {

// Fails once, at the step it is made for.
class FailingPlugin final : public script::ImportPlugin {
 public:
  // True makes ExecOnUses throw, false makes CompileImport throw; the other step passes.
  explicit FailingPlugin(bool atRunSide) : atRunSide_(atRunSide) {}
  std::string ClassName() const override { return "TPSImport_Failing"; }
  void ExecOnUses(script::Environment&) override {
    if (atRunSide_ && !failed_) Fail();
  }
  // The unit is added only when nothing was thrown, so "uses Failing" can be resolved by the
  // compile that follows the failed one.
  void CompileImport(script::Environment& env) override {
    if (!atRunSide_ && !failed_) Fail();
    env.AddUnit("Failing");
  }

 private:
  // The flag must be set before the throw, since nothing after it runs; otherwise the second
  // Compile would fail as well.
  void Fail() {
    failed_ = true;
    throw std::runtime_error("not today");
  }
  bool atRunSide_;
  bool failed_ = false;
};

// The lists are compared element by element, so a plug-in that is moved, added or dropped fails
// the test.
TEST(ImportPlugins, AreAddedInTheHostsOrder) {
  std::vector<std::string> names;
  for (const auto& plugin : scripthost::MakeImportPlugins(nullptr))
    names.push_back(plugin->ClassName());
  EXPECT_EQ(names,
            (std::vector<std::string>{"TPSImport_Classes", "TPSImport_ComObj", "TPSImport_Controls",
                                      "TPSImport_DateUtils", "TPSImport_DB", "TPSImport_StdCtrls",
                                      "TPSImport_Forms", "TPSImport_Dialogs", "TPSImport_Mask",
                                      "TPSImport_Registry", "TPSImport_Tamberk_Classes",
                                      "TPSImport_VarTypeDef", "TPSDllPlugin"}));
}

TEST(ImportPlugins, AFailingPlugInIsRaisedFromCompileWithTheManagersText) {
  // Each expected text carries the plug-in's ClassName and the exception's own words, in a
  // different form for each step. They are converted to ANSI to match what the exception carries.
  const std::pair<bool, std::string> cases[] = {
      {false, win::WideToAnsi(L"ScriptUses CompileImport1异常：[TPSImport_Failing]not today")},
      {true, win::WideToAnsi(L"ExecOnUses 当前TPSImport_Failing not today")},
  };
  for (const auto& [atRunSide, text] : cases) {
    SCOPED_TRACE(text);
    scripthost::TPSScriptMgnt manager(nullptr);
    manager.AddImportPlugin(std::make_unique<FailingPlugin>(atRunSide));
    manager.SetScript({"uses Failing, Registry; begin end."});
    try {
      manager.Compile();
      // This records a failure without throwing, so the catch below is not entered and the
      // remaining checks still run.
      ADD_FAILURE() << "Compile did not raise";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), text);
    }
    // The same manager and plug-in are used again: failed_ is now true, so both steps pass.
    EXPECT_TRUE(manager.Compile()) << manager.sMessage();
    EXPECT_TRUE(manager.Execute());
  }
}

}  // namespace

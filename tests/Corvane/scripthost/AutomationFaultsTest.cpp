// Faults in an automation object's code around its calls (its QueryInterface, AddRef and Release,
// the deferred filling of its error description): each is stopped at the call into the object and
// logged; a call ends the script with a run-time error there, a release is only logged, and the
// manager runs the next script.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "PageScript.h"

namespace {

using ::testing::Contains;
using ::testing::EndsWith;

constexpr const char* kCalculator =
    "var c, o: Variant;\nbegin\n  c := CreateOleObject('CorvaneTest.Calculator');\n";

TEST(AutomationFaults, AFaultAroundACallEndsTheScriptAtTheCall) {
  scripthost_test::RegisteredCalculator calculator;
  testing_support::BoundaryLines boundary;
  const struct {
    const char* statements;
    std::string where;
  } cases[] = {
      {"  o := c.Fragile('QueryInterface');\n", "the interface query of an automation object"},
      {"  o := c.Fragile('AddRef');\n  c.Echo(o);\n", "the reference of an automation object"},
      {"  c.FailLater(True);\n", "the error description of automation call 'FailLater'"},
  };
  scripthost::TPSScriptMgnt manager(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const auto run =
        scripthost_test::Run(manager, std::string(kCalculator) + c.statements + "end.");
    EXPECT_TRUE(run.compiled);
    EXPECT_FALSE(run.executed);
    ASSERT_FALSE(run.messages.empty());
    EXPECT_THAT(run.messages.back(), EndsWith(testing_support::FaultText(c.where)));
    EXPECT_THAT(boundary.Lines(), Contains(testing_support::FaultText(c.where)));
    const auto next = scripthost_test::Run(manager, "begin ShowMessage('next'); end.");
    EXPECT_EQ(next.shown, std::vector<std::string>{"next"});
  }
  // The description filled in on request is the call's error.
  const auto described =
      scripthost_test::Run(manager, std::string(kCalculator) + "  c.FailLater(False);\nend.");
  ASSERT_FALSE(described.messages.empty());
  EXPECT_THAT(described.messages.back(), EndsWith("Calculator refused later"));
}

// An object whose Release faults: the releases are logged and the script runs to its end.
TEST(AutomationFaults, AFaultingReleaseIsLoggedAndTheScriptGoesOn) {
  scripthost_test::RegisteredCalculator calculator;
  testing_support::BoundaryLines boundary;
  scripthost::TPSScriptMgnt manager(nullptr);
  const auto run = scripthost_test::Run(manager, std::string(kCalculator) +
                                                     "  o := c.Fragile('Release');\n  o := 0;\n"
                                                     "  ShowMessage('after');\nend.");
  EXPECT_TRUE(run.executed);
  EXPECT_EQ(run.shown, std::vector<std::string>{"after"});
  EXPECT_THAT(boundary.Lines(),
              Contains(testing_support::FaultText("the release of an automation value")));
  EXPECT_THAT(boundary.Lines(),
              Contains(testing_support::FaultText("the release of an automation object")));
}

}  // namespace

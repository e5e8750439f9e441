// The boundary guard: what it stops, what it lets through, and the line it logs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Win/BoundaryGuard.h"

namespace {

// Runs small throwing and non-throwing lambdas through the guard and compares both the returned
// value and the lines that the fixture's sink gathers in gLines.
std::vector<std::string> gLines;
void Collect(const std::string& line) { gLines.push_back(line); }

struct EPassed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class BoundaryGuardTest : public ::testing::Test {
 protected:
  BoundaryGuardTest() {
    gLines.clear();
    win::SetBoundaryLogSink(&Collect);
  }
  // Takes the sink out again, so nothing logged after a test lands in gLines.
  ~BoundaryGuardTest() override { win::SetBoundaryLogSink(nullptr); }
};

TEST_F(BoundaryGuardTest, StopsEveryErrorLogsItAndAnswersTheFailureValue) {
  EXPECT_EQ(win::Guarded("Export", 7, [] { return 1; }), 1);
  EXPECT_EQ(win::Guarded("Export", 7, []() -> int { throw std::runtime_error("boom"); }), 7);
  EXPECT_EQ(win::Guarded("Export", 7, []() -> int { throw 42; }), 7);
  // The label's own colon is not doubled: Error: gives Error:text, while Export gives Export:
  // boom.
  EXPECT_FALSE(win::GuardedVoid("Error:", [] { throw std::runtime_error("text"); }));
  EXPECT_TRUE(win::GuardedVoid("Error:", [] {}));
  EXPECT_EQ(gLines,
            (std::vector<std::string>{"Export: boom", "Export: unknown exception", "Error:text"}));
}

TEST_F(BoundaryGuardTest, LetsTheNamedErrorThroughAndStopsTheRest) {
  // The named type is logged as well before it leaves the guard, hence two lines for the two
  // calls.
  EXPECT_THROW(
      win::GuardedLettingThrough<EPassed>("Window", 0, []() -> int { throw EPassed("no window"); }),
      EPassed);
  EXPECT_EQ(win::GuardedLettingThrough<EPassed>("Window", 5, []() -> int { throw 1; }), 5);
  EXPECT_EQ(gLines, (std::vector<std::string>{"Window: no window", "Window: unknown exception"}));
}

}  // namespace

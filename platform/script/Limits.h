#pragma once
// Bounds that keep a hostile or broken script from taking the process down. Scripts come from
// pages and from other programs' messages, so none of them may exhaust the C++ stack or make the
// compiler work on unbounded text; everything else a script does is bounded by these.
#include <cstddef>
#include <cstdint>

namespace script {

// Largest script text compiled. Real page scripts are a few hundred KB at most; the bound keeps
// compile time and the memory of the compiled tree proportional to something sane.
constexpr std::size_t kMaxScriptBytes = 4u << 20;

// Deepest nesting of statements, expressions and type declarations. The compiler recurses once
// per level and so does the evaluator, so this bounds their C++ stack use per routine.
constexpr int kMaxNesting = 200;

// Deepest chain of script calls (recursion included): a runaway recursion ends as a run-time
// error instead of a stack overflow that would end the process.
constexpr int kMaxCallDepth = 1000;

// C++ stack that a compile or a run may use below its entry point. The process's main thread
// has 1 MB or more and the script runs from a window procedure with some stack already in use;
// the budget is checked at each call and each nesting level, so deep calls with deep
// expressions in each also end cleanly.
constexpr std::size_t kStackBudgetBytes = 512u << 10;

// Longest string and dynamic array a run may make: past these the script gets a run-time error
// instead of the process running out of memory.
constexpr std::size_t kMaxStringBytes = 256u << 20;
constexpr std::size_t kMaxArrayLength = 16u << 20;

// Largest static array or record in cells; each local of such a type is made at each call.
constexpr std::size_t kMaxTypeCells = 1u << 20;

// The limits of one run; the defaults are the constants above. A host with a tighter budget
// (the fuzz target) lowers them; maxSteps = 0 lets a script loop for as long as it likes, as a
// script host must (a script may poll on purpose).
struct Limits {
  int maxCallDepth = kMaxCallDepth;
  std::size_t stackBudget = kStackBudgetBytes;
  std::size_t maxStringBytes = kMaxStringBytes;
  std::size_t maxArrayLength = kMaxArrayLength;
  std::size_t maxTypeCells = kMaxTypeCells;
  std::uint64_t maxSteps = 0;  // statements, loop iterations and calls; 0: unlimited
};

}  // namespace script

// The Pascal interpreter's speed on a loop-and-string workload as a ratio to the same workload in
// JavaScript run by Duktape (the stand-in engine's script engine) in the same process: one
// million iterations of integer arithmetic, a function call and string building. Compiling is
// included on both sides (it is a few microseconds). Each side runs 7 times, alternating; the
// figure is the median of the per-pair ratios (below 1: the interpreter is faster), with min and
// max. Both sides' results are checked against the same loop in C++.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/AlternatingRuns.h"
#include "duktape.h"
#include "script/Program.h"

namespace {

constexpr int kIterations = 1000000;
constexpr int kPairs = 7;

const char kPascal[] = R"(
function Mix(a, b: Integer): Integer;
begin
  Result := (a * 31 + b) mod 1000003;
end;

var
  i, acc, total: Integer;
  s, line: string;
begin
  acc := 7;
  total := 0;
  line := '';
  for i := 1 to 1000000 do
  begin
    acc := Mix(acc, i);
    s := 'item' + IntToStr(i mod 1000);
    line := line + Chr(65 + i mod 26);
    if Length(line) >= 64 then line := '';
    total := total + Length(s) + Length(line);
  end;
end.
)";

const char kJavaScript[] = R"(
function mix(a, b) { return (a * 31 + b) % 1000003; }
var acc = 7, total = 0, line = '', s;
for (var i = 1; i <= 1000000; i++) {
  acc = mix(acc, i);
  s = 'item' + (i % 1000);
  line = line + String.fromCharCode(65 + i % 26);
  if (line.length >= 64) line = '';
  total = total + s.length + line.length;
}
acc + ',' + total;
)";

struct Result {
  double seconds;
  std::int64_t acc, total;
};

Result Expected() {
  std::int64_t acc = 7, total = 0, line = 0;
  for (int i = 1; i <= kIterations; ++i) {
    acc = (acc * 31 + i) % 1000003;
    const std::int64_t s = 4 + std::to_string(i % 1000).size();
    line = line + 1;
    if (line >= 64) line = 0;
    total += s + line;
  }
  return {0, acc, total};
}

Result RunPascal(const script::Environment& env) {
  const auto start = std::chrono::steady_clock::now();
  auto compiled = script::Compile(env, kPascal);
  if (!compiled.program) {
    std::fprintf(stderr, "compile failed: %s\n", compiled.messages.back().ToString().c_str());
    std::exit(1);
  }
  script::Instance run(*compiled.program);
  script::RunError error;
  if (!run.RunMain(error)) {
    std::fprintf(stderr, "run failed: %s\n", error.message.c_str());
    std::exit(1);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {seconds, run.Global("acc")->i, run.Global("total")->i};
}

Result RunDuktape() {
  const auto start = std::chrono::steady_clock::now();
  duk_context* ctx = duk_create_heap_default();
  if (duk_peval_string(ctx, kJavaScript) != 0) {
    std::fprintf(stderr, "duktape failed: %s\n", duk_safe_to_string(ctx, -1));
    std::exit(1);
  }
  const std::string text = duk_get_string(ctx, -1);
  duk_destroy_heap(ctx);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto comma = text.find(',');
  return {seconds, std::stoll(text.substr(0, comma)), std::stoll(text.substr(comma + 1))};
}

}  // namespace

int main() {
  const script::Environment env;
  const Result expected = Expected();
  std::vector<double> ratios, pascal, js;
  for (int pair = 0; pair < kPairs; ++pair) {
    const Result p = RunPascal(env);
    const Result d = RunDuktape();
    if (p.acc != expected.acc || p.total != expected.total || d.acc != expected.acc ||
        d.total != expected.total) {
      std::fprintf(stderr,
                   "wrong results: pascal %lld/%lld, duktape %lld/%lld, expected %lld/%lld\n",
                   (long long)p.acc, (long long)p.total, (long long)d.acc, (long long)d.total,
                   (long long)expected.acc, (long long)expected.total);
      return 1;
    }
    pascal.push_back(p.seconds);
    js.push_back(d.seconds);
    ratios.push_back(p.seconds / d.seconds);
  }
  const bench::Spread ratio = bench::SpreadOf(ratios);
  std::printf("script_loop_ratio_vs_duktape %.2f (min %.2f, max %.2f)\n", ratio.median, ratio.min,
              ratio.max);
  std::printf("# median of %d alternating pairs: Pascal %.0f ms, Duktape %.0f ms\n", kPairs,
              bench::SpreadOf(pascal).median * 1000, bench::SpreadOf(js).median * 1000);
  return 0;
}

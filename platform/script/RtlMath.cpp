// The run-time library's arithmetic routines: Sqrt, Int, Frac, Exp, Ln, Sin, Cos, Pi and Odd
// (Sqr, Random and Randomize are built by the compiler, and so are the Math unit's Max and Min). A
// result that is no number raises the floating-point exception the library raises for it.
#include <cmath>

#include "script/Environment.h"

namespace script {
namespace {

[[noreturn]] void InvalidOp() {
  throw Error("Invalid floating point operation", ErrorClass::EInvalidOp);
}

}  // namespace

void RegisterRtlMath(Environment& env) {
  env.AddUnit("Math");
  env.AddFunction("function Sqrt(X: Double): Double", [](NativeArgs& a) {
    if (a.Real(0) < 0) InvalidOp();
    a.Result().SetReal(std::sqrt(a.Real(0)));
  });
  env.AddFunction("function Int(X: Double): Double",
                  [](NativeArgs& a) { a.Result().SetReal(std::trunc(a.Real(0))); });
  env.AddFunction("function Frac(X: Double): Double", [](NativeArgs& a) {
    const double x = a.Real(0);
    a.Result().SetReal(std::isinf(x) ? 0 : x - std::trunc(x));
  });
  env.AddFunction("function Exp(X: Double): Double", [](NativeArgs& a) {
    const double v = std::exp(a.Real(0));
    if (std::isinf(v) && !std::isinf(a.Real(0))) {
      throw Error("Floating point overflow", ErrorClass::EOverflow);
    }
    a.Result().SetReal(v);
  });
  env.AddFunction("function Ln(X: Double): Double", [](NativeArgs& a) {
    const double x = a.Real(0);
    if (x == 0) throw Error("Floating point division by zero", ErrorClass::EZeroDivide);
    if (x < 0) InvalidOp();
    a.Result().SetReal(std::log(x));
  });
  for (const bool sine : {true, false}) {
    env.AddFunction(sine ? "function Sin(X: Double): Double" : "function Cos(X: Double): Double",
                    [sine](NativeArgs& a) {
                      const double x = a.Real(0);
                      if (std::isinf(x)) InvalidOp();
                      a.Result().SetReal(sine ? std::sin(x) : std::cos(x));
                    });
  }
  env.AddFunction("function Pi: Double",
                  [](NativeArgs& a) { a.Result().SetReal(3.141592653589793238462643); });
  env.AddFunction("function Odd(X: Int64): Boolean",
                  [](NativeArgs& a) { a.Result().SetBool((a.Int(0) & 1) != 0); });
}

}  // namespace script

// Arbitrary text through the compiler and, when it compiles, the evaluator: never a crash, a leak
// or undefined behaviour. The run's limits are lowered so that every input ends quickly and
// within little memory (a script may legitimately loop forever or fill memory; the product
// bounds only what would otherwise end the process).
#include <cstdint>
#include <string>

#include "script/Program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static script::Environment* env = [] {
    static script::Environment e;
    e.limits.maxCallDepth = 64;
    e.limits.maxSteps = 5000;
    e.limits.maxStringBytes = 1 << 16;
    e.limits.maxArrayLength = 4096;
    e.limits.maxTypeCells = 1024;
    e.onSleep = [](std::uint32_t) {};
    e.onShowMessage = [](const std::string&) {};
    e.isLeadByte = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
    return &e;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto compiled = script::Compile(*env, text);
  if (compiled.program) {
    script::Instance run(*compiled.program);
    script::RunError error;
    run.RunMain(error);
  }
  return 0;
}

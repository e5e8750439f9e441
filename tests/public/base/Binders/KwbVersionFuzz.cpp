// The sibling product's version texts, as its files and registry give them: a version read
// writes back to a text that reads the same, and the comparison is an order (antisymmetric, equal
// exactly for equal versions, every text that is not a version below every one that is).
// Input: two texts separated by NUL.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Binders/KwbSearchRules.h"
#include "fuzzinput/FuzzInput.h"

using namespace binders::kwb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto texts = fuzzinput::WidePieces(data, size, 2);
  const std::wstring &a = texts[0], &b = texts[1];
  const auto va = ParseKwbVersion(a);
  if (va) {
    if (va->major < 0 || va->major > 999 || va->minor < 0 || va->minor > 999 || va->patch < 0 ||
        va->patch > 999)
      __builtin_trap();
    const std::wstring written = std::to_wstring(va->major) + L"." + std::to_wstring(va->minor) +
                                 L"." + std::to_wstring(va->patch);
    if (ParseKwbVersion(written) != va || ParseKwbVersion(L"v" + written) != va) __builtin_trap();
  }
  const int ab = CompareKwbVersion(a, b);
  const int ba = CompareKwbVersion(b, a);
  if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) __builtin_trap();
  const auto vb = ParseKwbVersion(b);
  if ((ab == 0) != (va == vb)) __builtin_trap();
  if (va && !vb && ab <= 0) __builtin_trap();
  return 0;
}

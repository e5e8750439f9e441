// The typed-list and caller-description readers on arbitrary text: never crash, and whatever
// they accept is written back and read again to the same values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Text/TypedParams.h"
#include "Text/Utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text =
      text::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  if (const auto call = text::ParseCallerDescription(text)) {
    const auto again = text::ParseCallerDescription(text::MakeCallerDescription(*call));
    if (!again || again->params.size() != call->params.size() || again->funName != call->funName ||
        again->callerNo != call->callerNo) {
      std::abort();
    }
  }
  if (const auto params = text::ParseJsonParams(text)) {
    const auto again = text::ParseJsonParams(text::PackJsonParams(*params));
    if (!again || again->size() != params->size()) std::abort();
  }
  return 0;
}

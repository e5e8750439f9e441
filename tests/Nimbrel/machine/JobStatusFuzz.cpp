// A status that another process published is read on arbitrary bytes: never a crash, and a
// status given "canAbort" false is still a JSON object whose other members read the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Text/Utf.h"
#include "machine/JobStatus.h"

using namespace nimbrel::machine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text =
      text::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  const PublishedStatus read = ReadPublishedStatus(text);
  if (const auto without = WithoutAbort(text)) {
    const PublishedStatus again = ReadPublishedStatus(*without);
    if (again.step != read.step || again.processId != read.processId ||
        again.timestamp != read.timestamp) {
      std::abort();
    }
  }
  return 0;
}

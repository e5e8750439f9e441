#include "Win/BoundaryGuard.h"

#include <atomic>
#include <exception>

#include "Win/Ansi.h"
#include "Win/DayLog.h"

namespace win {
namespace {

void DayLogSink(const std::string& line) { win::WriteLogMsg(line); }

std::atomic<BoundaryLogSink> gSink{&DayLogSink};

bool EndsWithColon(std::string_view text) {
  return text.ends_with(':') || text.ends_with("\xEF\xBC\x9A");  // "：" in UTF-8
}

}  // namespace

void SetBoundaryLogSink(BoundaryLogSink sink) { gSink.store(sink ? sink : &DayLogSink); }

void ReportBoundaryException(const char* where) noexcept {
  try {
    std::string what;
    try {
      throw;
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
      what = "unknown exception";
    }
    const std::string_view place = where ? where : "?";
    std::string line = Utf8ToAnsi(place);
    if (!EndsWithColon(place)) line += ": ";
    gSink.load()(line + what);
  } catch (...) {
    // Logging itself failed (no memory, no disk): nothing more can be done at a boundary.
  }
}

void ReportBoundaryLine(const std::string& line) noexcept {
  try {
    gSink.load()(Utf8ToAnsi(line));
  } catch (...) {
    // As above: nothing more can be done.
  }
}

}  // namespace win

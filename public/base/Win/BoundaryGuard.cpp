#include "Win/BoundaryGuard.h"

#include <atomic>
#include <exception>

#include "Win/DayLog.h"

namespace win {
namespace {

void DayLogSink(const std::string& line) { WriteLogMsg(line); }

std::atomic<BoundaryLogSink> gSink{&DayLogSink};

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
    gSink.load()(std::string(where ? where : "?") + ": " + what);
  } catch (...) {
    // Logging itself failed (no memory, no disk): nothing more can be done at a boundary.
  }
}

}  // namespace win

/*
 * Keeps one start-up time record per process, made on first use.
 */
#include "startup/StartupTimes.h"

namespace velmont::startup {

TStartupTimes& StartupTimes() {
  static TStartupTimes times;
  return times;
}

}  // namespace velmont::startup

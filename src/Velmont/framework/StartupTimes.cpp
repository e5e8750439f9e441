/*
 * Holds the one set of start-up times that callers share.
 */
#include "framework/StartupTimes.h"

namespace velmont::framework {

TStartupTimes& StartupTimes() {
  static TStartupTimes times;
  return times;
}

}  // namespace velmont::framework

/*
 * Holds the process's one binder in a function-local static, built at the first call with the
 * application's message pump passed as a function pointer.
 */
#include "outside/SiblingBinder.h"

#include "framework/Application.h"

namespace velmont::outside {
namespace {

void ProcessMessagesFor(DWORD milliseconds) {
  framework::Application().ProcessMessagesFor(milliseconds);
}

}  // namespace

binders::TKWBExtInterface& KwbExtInterface() {
  static binders::TKWBExtInterface binder(
      binders::KwbLocations::ForProgram(),
      binders::KwbBinderOptions{true, true, &ProcessMessagesFor});
  return binder;
}

}  // namespace velmont::outside

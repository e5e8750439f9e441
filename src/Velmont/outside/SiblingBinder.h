#pragma once
// The main program's binder of the sibling product's API library (Binders/KwbBinder.h): bound
// once when it is made, on first use; a disk scan processes the application's messages while it
// waits for a disk to come up. Main thread only.
#include "Binders/KwbBinder.h"

namespace velmont::outside {

binders::TKWBExtInterface& KwbExtInterface();

}  // namespace velmont::outside

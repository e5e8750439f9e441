/*
 * Holds the installed window services in one file-local slot, filled by the setter and read
 * through the getter.
 */
#include "windows/WindowServices.h"

#include "windows/Installed.h"

namespace windows {

namespace {
constinit Installed<IWindowServices> gServices("window services are");
}

IWindowServices& WindowServices() { return gServices.Get(); }

void SetWindowServices(IWindowServices* services) { gServices.Set(services); }

}  // namespace windows

#include "windows/WindowServices.h"

#include <stdexcept>

namespace windows {

namespace {
IWindowServices* gServices = nullptr;
}

IWindowServices& WindowServices() {
  if (!gServices) throw std::logic_error("window services are not installed");
  return *gServices;
}

void SetWindowServices(IWindowServices* services) { gServices = services; }

}  // namespace windows

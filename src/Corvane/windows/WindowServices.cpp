#include "windows/WindowServices.h"

#include <stdexcept>

namespace {
IWindowServices* gServices = nullptr;
}

IWindowServices& WindowServices() {
  if (!gServices) throw std::logic_error("window services are not installed");
  return *gServices;
}

void SetWindowServices(IWindowServices* services) { gServices = services; }

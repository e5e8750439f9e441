#pragma once
// The maker's shared service folder, home of the outside service-host and application-repository
// modules: the drive of the system folder + "Tamberk\ZQEnvUpdate\" ("C:\Tamberk\ZQEnvUpdate\").
#include <string>

namespace binders {

// ANSI, with a trailing backslash.
std::string SharedServiceFolder();

}  // namespace binders

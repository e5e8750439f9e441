#pragma once
// The one installed implementation of a seam of the windows layer (its services, its window
// opener): the library's wiring point or a test sets it before the first window is made. Main
// thread only.
#include <stdexcept>
#include <string>

namespace windows {

template <typename T>
class Installed {
 public:
  // `what` names the seam in the error of a use before installation. Constant-initialised, so
  // a seam installed by another static initialiser is never reset.
  constexpr explicit Installed(const char* what) : what_(what) {}
  // Throws std::logic_error when nothing is installed.
  T& Get() const {
    if (!installed_) throw std::logic_error(std::string(what_) + " not installed");
    return *installed_;
  }
  void Set(T* installed) { installed_ = installed; }

 private:
  const char* what_;
  T* installed_ = nullptr;
};

}  // namespace windows

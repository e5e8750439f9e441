#pragma once
// COM for the calling thread while the object lives: a thread that uses COM objects (a worker,
// the thread that loads a plug-in) holds one, and COM is uninitialised however the thread's work
// ends.
#include <objbase.h>

namespace win {

class ComApartment {
 public:
  ComApartment() : initialised_(SUCCEEDED(::CoInitialize(nullptr))) {}
  ~ComApartment() {
    if (initialised_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_;
};

}  // namespace win

#pragma once
// Counted references to the framework's context objects. mingw's ComPtr::Attach adds a
// reference of its own, so a reference handed out by the framework is adopted by taking a
// counted copy and dropping the handed-out one.
#include <wrl/client.h>

#include "Win/ComObject.h"
#include "corvane/ContextIntf.h"

namespace velmont::framework {

template <typename T>
using ComPtr = Microsoft::WRL::ComPtr<T>;

// Takes over a reference the caller holds (nullptr gives an empty pointer).
template <typename T>
ComPtr<T> Adopt(T* raw) {
  return win::Adopt(raw);
}

inline ComPtr<IJsCallerInf> JsCallerOf(IAppContext& context) {
  IJsCallerInf* raw = nullptr;
  context.JsCaller(&raw);
  return Adopt(raw);
}

inline ComPtr<IControlParamsInf> ControlParamsOf(IAppContext& context) {
  IControlParamsInf* raw = nullptr;
  context.ControlParams(&raw);
  return Adopt(raw);
}

}  // namespace velmont::framework

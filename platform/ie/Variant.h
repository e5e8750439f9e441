#pragma once
// One owned OLE variant: empty when made, cleared (its string or object released) when it ends.
// The control's events read their arguments through it, and its methods take it for their
// optional arguments and results.
#include <windows.h>

#include <oleauto.h>

namespace ie {

struct Variant {
  VARIANT v;
  Variant() { ::VariantInit(&v); }
  ~Variant() { ::VariantClear(&v); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

}  // namespace ie

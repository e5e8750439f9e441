/*
 * Manages one VARIANT so that its string or reference is released exactly once. Copies duplicate
 * the content, while moves take the raw bytes and reset the source without freeing it. The value
 * constructors start from an empty variant and then set the type tag together with the matching
 * field.
 */
#include "OleVariant.h"

#include <cstring>

#include "Win/Ansi.h"

namespace nimbrel::ostools {

// Starting empty is required: VariantCopy first clears its target, which must therefore hold a
// valid variant.
OleVariant::OleVariant(const OleVariant& other) : OleVariant() {
  ::VariantCopy(&v_, const_cast<VARIANT*>(&other.v_));
}

OleVariant& OleVariant::operator=(const OleVariant& other) {
  if (this != &other) ::VariantCopy(&v_, const_cast<VARIANT*>(&other.v_));
  return *this;
}

OleVariant::OleVariant(OleVariant&& other) noexcept : v_(other.v_) { ::VariantInit(&other.v_); }

OleVariant& OleVariant::operator=(OleVariant&& other) noexcept {
  if (this != &other) {
    ::VariantClear(&v_);
    // The bytes now belong to this object, so the source is only re-initialised; clearing it would
    // free the content just taken.
    v_ = other.v_;
    ::VariantInit(&other.v_);
  }
  return *this;
}

OleVariant::OleVariant(const VARIANT& copy) : OleVariant() {
  ::VariantCopy(&v_, const_cast<VARIANT*>(&copy));
}

OleVariant::OleVariant(bool value) : OleVariant() {
  v_.vt = VT_BOOL;
  // VARIANT_TRUE is -1, so the C++ value cannot be stored directly.
  v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

OleVariant::OleVariant(int value) : OleVariant() {
  v_.vt = VT_I4;
  v_.lVal = value;
}

OleVariant::OleVariant(double value) : OleVariant() {
  v_.vt = VT_R8;
  v_.dblVal = value;
}

OleVariant::OleVariant(std::wstring_view text) : OleVariant() {
  v_.vt = VT_BSTR;
  // Copies by length, so the view needs no terminator and embedded zeros are kept.
  v_.bstrVal = ::SysAllocStringLen(text.data(), UINT(text.size()));
}

OleVariant::OleVariant(std::string_view ansiText) : OleVariant(win::AnsiToWide(ansiText)) {}

OleVariant::OleVariant(IDispatch* dispatch) : OleVariant() {
  v_.vt = VT_DISPATCH;
  v_.pdispVal = dispatch;
  if (dispatch) dispatch->AddRef();
}

void OleVariant::MoveTo(VARIANT* out) {
  std::memcpy(out, &v_, sizeof v_);
  ::VariantInit(&v_);
}

std::wstring OleVariant::ToText() const {
  if (v_.vt == VT_BSTR) return std::wstring(v_.bstrVal, ::SysStringLen(v_.bstrVal));
  OleVariant text;
  if (FAILED(::VariantChangeType(&text.v_, const_cast<VARIANT*>(&v_), 0, VT_BSTR))) return {};
  // Recurses just once, since the converted variant is a BSTR: the integer 5 becomes "5", while a
  // null variant fails the conversion and gives "".
  return text.ToText();
}

}  // namespace nimbrel::ostools

#pragma once
// An owned OLE variant (cleared when it ends), with the conversions that native code uses when
// it hands values to script functions. Narrow texts are taken as ANSI (system code page) and
// become wide strings.
#include <windows.h>

#include <oleauto.h>

#include <string>
#include <string_view>

namespace nimbrel::ostools {

class OleVariant {
 public:
  OleVariant() { ::VariantInit(&v_); }
  OleVariant(const OleVariant& other);
  OleVariant& operator=(const OleVariant& other);
  OleVariant(OleVariant&& other) noexcept;
  OleVariant& operator=(OleVariant&& other) noexcept;
  ~OleVariant() { ::VariantClear(&v_); }

  explicit OleVariant(const VARIANT& copy);  // deep copy
  OleVariant(bool value);
  OleVariant(int value);
  OleVariant(double value);
  OleVariant(std::wstring_view text);
  OleVariant(const wchar_t* text) : OleVariant(std::wstring_view(text)) {}
  OleVariant(std::string_view ansiText);
  OleVariant(const char* ansiText) : OleVariant(std::string_view(ansiText)) {}
  OleVariant(IDispatch* dispatch);  // takes its own reference

  VARIANT& get() { return v_; }
  const VARIANT& get() const { return v_; }
  VARTYPE type() const { return v_.vt; }
  void Clear() { ::VariantClear(&v_); }
  // Hands the value to an out location that holds no value (it is overwritten, not cleared).
  void MoveTo(VARIANT* out);
  // The value as text ("" when it does not convert).
  std::wstring ToText() const;

 private:
  VARIANT v_;
};

}  // namespace nimbrel::ostools

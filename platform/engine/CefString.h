#pragma once
// The engine's string: UTF-16 text in the engine's own layout (cef_string_t: pointer, length,
// release function), so a string made in one module is released by the module that made it.
// A CefString either owns its text (released through the text's release function) or is a view
// of a string another module keeps alive for the duration of a call (Borrow): views let a call
// across the engine boundary read the caller's text without copying it. Copies always own.
// Pure, no windows.h.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/capi/CefStringCapi.h"

class CefString {
 public:
  CefString() = default;
  CefString(const wchar_t* s);         // NOLINT: implicit like the engine's
  CefString(const std::wstring& s);    // NOLINT
  CefString(std::wstring_view s);      // NOLINT
  CefString(const char* utf8);         // NOLINT
  CefString(const std::string& utf8);  // NOLINT
  CefString(const CefString& o);
  CefString(CefString&& o) noexcept;
  CefString& operator=(const CefString& o);
  CefString& operator=(CefString&& o) noexcept;
  ~CefString();

  // A view of `s` (null reads as empty); `s` must outlive the view and every move of it.
  static CefString Borrow(const cef_string_t* s);
  // Takes over the text of `s` with its release function and leaves `s` empty.
  static CefString Adopt(cef_string_t& s);

  const wchar_t* c_str() const { return s_.str ? s_.str : L""; }
  size_t length() const { return s_.length; }
  bool empty() const { return s_.length == 0; }
  std::wstring ToWString() const { return std::wstring(c_str(), s_.length); }
  std::string ToString() const;  // UTF-8
  std::wstring_view view() const { return {c_str(), s_.length}; }
  void clear();

  // The engine's view of this text, valid while this object is unchanged.
  const cef_string_t* GetStruct() const { return &s_; }
  // For an engine call that writes a string: the callee releases the old text through its
  // release function and leaves new text with its own.
  cef_string_t* GetWritableStruct() { return &s_; }

  friend bool operator==(const CefString& a, const CefString& b) { return a.view() == b.view(); }
  friend bool operator<(const CefString& a, const CefString& b) { return a.view() < b.view(); }

 private:
  struct BorrowTag {};
  CefString(BorrowTag, const cef_string_t* s);
  bool Borrowed() const { return s_.str && !s_.dtor; }
  void Assign(const wchar_t* s, size_t n);
  cef_string_t s_{};
};
